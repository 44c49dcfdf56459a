#include <merivo/wordproc/docx/LeftFolders.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace merivo::wordproc {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefix = "merivo-";
constexpr size_t kRandomLength = 6;

// The start time of a running process as /proc tells it; nullopt when none runs under id
// (a process that ended and is not waited for yet runs no more).
std::optional<std::string> StartTime(const std::string& id) {
  std::ifstream in("/proc/" + id + "/stat");
  std::string line;
  if (!std::getline(in, line))
    return std::nullopt;
  // The command name in parentheses may hold blanks and parentheses of its own: the fields
  // after the last ")" are the state (field 3) and on; the start time is field 22.
  const size_t close = line.rfind(')');
  if (close == std::string::npos)
    return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number) {
    if (number == 3 && (field == "Z" || field == "X"))
      return std::nullopt;
    if (number == 22)
      return field;
  }
  return std::nullopt;
}

// Where the process ids of this process count: the boot of the system and the process id
// namespace, as eight hexadecimal digits. A folder of another machine (a TMPDIR shared
// over the network) or of another container has another, and is never taken for one of a
// process that is gone.
std::string Machine() {
  std::string boot;
  std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
  std::error_code error;
  const std::string place = boot + fs::read_symlink("/proc/self/ns/pid", error).string();
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : place)
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

bool AllOf(const std::string& text, const char* characters) {
  return !text.empty() && text.find_first_not_of(characters) == std::string::npos;
}

// The process id, start time and machine of a folder name of TTempFolder's; empty for any
// other name.
std::vector<std::string> MarkOf(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0)
    return {};
  std::vector<std::string> parts;
  std::istringstream mark(name.substr(std::string(kPrefix).size()));
  for (std::string part; std::getline(mark, part, '-');)
    parts.push_back(part);
  if (parts.size() != 4 || !AllOf(parts[0], "0123456789") || !AllOf(parts[1], "0123456789") ||
      parts[2].size() != 8 || !AllOf(parts[2], "0123456789abcdef") ||
      parts[3].size() != kRandomLength) {
    return {};
  }
  parts.pop_back();
  return parts;
}

}  // namespace

std::string ProcessMark() {
  // Made once for each thread, as reading /proc costs with every thread the process has; a
  // child of fork makes its own.
  thread_local pid_t markedProcess = 0;
  thread_local std::string mark;
  const pid_t process = ::getpid();
  if (process != markedProcess) {
    const std::string id = std::to_string(process);
    mark = id + "-" + StartTime(id).value_or("0") + "-" + Machine();
    markedProcess = process;
  }
  return mark;
}

void RemoveLeftTempFolders(const std::string& parent) {
  // Without /proc no process can be told to be gone.
  if (!StartTime(std::to_string(::getpid())))
    return;
  const std::string machine = Machine();
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const std::vector<std::string> mark = MarkOf(it->path().filename().string());
    struct stat info {};
    if (mark.empty() || mark[1] == "0" || mark[2] != machine ||
        ::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || StartTime(mark[0]) == mark[1]) {
      continue;
    }
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace merivo::wordproc
