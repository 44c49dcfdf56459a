#include "wordproc/docx/LeftFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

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

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process id and start time of a folder name of TTempFolder's; nullopt for any other.
std::optional<std::pair<std::string, std::string>> MarkOf(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0 || name.size() < kRandomLength + 1)
    return std::nullopt;
  const std::string mark = name.substr(std::string(kPrefix).size());
  const size_t idEnd = mark.find('-');
  const size_t startEnd = idEnd == std::string::npos ? idEnd : mark.find('-', idEnd + 1);
  if (startEnd == std::string::npos || mark.size() != startEnd + 1 + kRandomLength)
    return std::nullopt;
  std::pair<std::string, std::string> parts{mark.substr(0, idEnd),
                                            mark.substr(idEnd + 1, startEnd - idEnd - 1)};
  if (!AllDigits(parts.first) || !AllDigits(parts.second))
    return std::nullopt;
  return parts;
}

}  // namespace

std::string ProcessMark() {
  const std::string id = std::to_string(::getpid());
  return id + "-" + StartTime(id).value_or("0");
}

void RemoveLeftTempFolders(const std::string& parent) {
  // Without /proc no process can be told to be gone.
  if (!StartTime(std::to_string(::getpid())))
    return;
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    const std::optional<std::pair<std::string, std::string>> mark =
        MarkOf(it->path().filename().string());
    struct stat info {};
    if (!mark || mark->second == "0" || ::lstat(it->path().c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        StartTime(mark->first) == mark->second) {
      continue;
    }
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace merivo::wordproc
