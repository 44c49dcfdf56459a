#include <merivo/wordproc/docx/AtomicFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <merivo/framework/SignalCleanup.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/LeftFolders.h>

namespace merivo::wordproc {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;

std::string SystemError() {
  return std::strerror(errno);
}

bool& WritesThroughLinks() {
  thread_local bool follow = true;
  return follow;
}

// Whether folder lies in a temporary folder of this process (TTempFolder), which goes with
// the process: a file there need not outlast a crash of the system, so it is not synced to
// the disk (where TMPDIR is on one, the syncs of many requests at once queue there).
bool InOwnTempFolder(const std::string& folder) {
  return (folder + "/").find("/merivo-" + ProcessMark() + "-") != std::string::npos;
}

// Where a write to a path lands and with which permissions.
struct TTarget {
  std::string File;    // the path with symbolic links followed: the link stays, its file changes
  std::string Folder;  // the folder that holds File
  mode_t Mode;         // those of the file replaced, or the usual ones for a new file
};

// The file a symbolic link leads to, as the kernel resolves it (so that its protection of
// links in sticky folders holds); for a link that leads to no file yet, where the file
// would be.
std::string LinkTarget(const std::string& path) {
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0) {
    std::error_code error;
    const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    close(fd);
    if (error)
      FailWrite(path, error.message());
    return file.string();
  }
  if (errno != ENOENT)
    FailWrite(path, SystemError());
  // The kernel follows the link but finds no file: the new one goes where the links lead.
  fs::path file(path);
  for (int hops = 0;; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(file, error))
      return file.string();
    if (hops == kMaxLinkHops)
      FailWrite(path, "too many levels of symbolic links");
    const fs::path link = fs::read_symlink(file, error);
    if (error)
      FailWrite(path, error.message());
    file = link.is_absolute() ? link : file.parent_path() / link;
  }
}

TTarget ResolveTarget(const std::string& path) {
  std::string file = path;
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    if (!WritesThroughLinks())
      FailWrite(path, "it is a symbolic link, and links are not followed here");
    file = LinkTarget(path);
  }
  TTarget target{file, fs::path(file).parent_path().string(), 0};
  if (target.Folder.empty())
    target.Folder = ".";
  if (::stat(target.File.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode))
      FailWrite(path, "it is not a regular file");
    target.Mode = info.st_mode & 0777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    target.Mode = 0666 & ~mask;
  }
  return target;
}

// A name beside the target that no file has yet, for a file about to be linked there.
std::string FreshNameBeside(const TTarget& target, int attempt) {
  thread_local std::mt19937 random{std::random_device{}()};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = (fs::path(target.Folder) / ("." + fs::path(target.File).filename().string() +
                                                 "." + std::to_string(attempt) + "."))
                         .string();
  for (int i = 0; i < 6; ++i)
    name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// A new, empty file beside the target with a unique name, registered for removal on a
// stopping signal; the name is returned.
std::string CreateTempBeside(const std::string& path, const TTarget& target) {
  std::string pattern =
      (fs::path(target.Folder) / ("." + fs::path(target.File).filename().string() + ".XXXXXX"))
          .string();
  const TSignalHold hold;
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    FailWrite(path, "cannot create a file in " + target.Folder + ": " + SystemError());
  RemoveOnSignal(pattern);
  close(fd);
  return pattern;
}

void Discard(const std::string& temp) {
  std::remove(temp.c_str());
  KeepOnSignal(temp);
}

// Puts the complete file temp in the target's place in one step.
void Install(const std::string& path, const std::string& temp, const TTarget& target) {
  if (std::rename(temp.c_str(), target.File.c_str()) != 0) {
    const std::string fault = SystemError();
    Discard(temp);
    FailWrite(path, fault);
  }
  KeepOnSignal(temp);
}

// Gives the unnamed file fd a name beside the target; false when the file system
// cannot link it.
bool LinkBeside(int fd, const TTarget& target, std::string& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = FreshNameBeside(target, attempt);
    const TSignalHold hold;
    // AT_EMPTY_PATH needs a privilege that /proc's link to the descriptor does not.
    if (linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0 ||
        linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      RemoveOnSignal(temp);
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetThreadWritesThroughLinks(bool follow) {
  WritesThroughLinks() = follow;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  WriteFileAtomically(path, [&](const TByteSink& write) { write(bytes); });
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const TByteSink&)>& produce) {
  const TTarget target = ResolveTarget(path);
  // An unnamed file until it is complete, so that nothing is seen beside the target
  // even when the process is killed; a named one where the file system has none.
  std::string temp;
  int fd = open(target.Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, target.Mode);
  const bool unnamed = fd >= 0;
  if (!unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    temp = CreateTempBeside(path, target);
    fd = open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  }
  if (fd < 0) {
    const std::string fault = SystemError();
    if (!temp.empty())
      Discard(temp);
    FailWrite(path, "cannot create a file in " + target.Folder + ": " + fault);
  }
  bool ok = true;
  std::string fault;
  try {
    produce([&](std::string_view bytes) {
      if (ok && !WriteAll(fd, bytes)) {
        ok = false;
        fault = SystemError();
      }
    });
  } catch (...) {
    close(fd);
    if (!temp.empty())
      Discard(temp);
    throw;
  }
  const bool sync = !InOwnTempFolder(target.Folder);
  if (ok && (fchmod(fd, target.Mode) != 0 || (sync && fsync(fd) != 0))) {
    ok = false;
    fault = SystemError();
  }
  if (ok && unnamed && !LinkBeside(fd, target, temp)) {
    ok = false;
    fault = "cannot name the new file in " + target.Folder + ": " + SystemError();
    temp.clear();
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    fault = SystemError();
  }
  if (!ok) {
    if (!temp.empty())
      Discard(temp);
    FailWrite(path, fault);
  }
  Install(path, temp, target);
}

void ReplaceFileAtomically(const std::string& path,
                           const std::function<void(const std::string&)>& produce) {
  const TTarget target = ResolveTarget(path);
  const std::string temp = CreateTempBeside(path, target);
  try {
    produce(temp);
  } catch (...) {
    Discard(temp);
    throw;
  }
  if (chmod(temp.c_str(), target.Mode) != 0) {
    const std::string fault = SystemError();
    Discard(temp);
    FailWrite(path, fault);
  }
  Install(path, temp, target);
}

std::string ReadWholeFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    FailRead(path, "it is a folder, not a file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    FailRead(path, "the file cannot be opened: " + SystemError());
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    FailRead(path, "the file cannot be read");
  }
  return std::move(bytes).str();
}

int OpenRegularFile(const std::string& path, const std::string& fileName) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    FailRead(fileName, "the file cannot be opened: " + SystemError());
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    const bool folder = S_ISDIR(status.st_mode);
    close(fd);
    FailRead(fileName, folder ? "it is a folder, not a file" : "it is not a regular file");
  }
  return fd;
}

std::string ReadFileStart(const std::string& path, size_t size) {
  const int fd = OpenRegularFile(path, path);
  std::string bytes(size, '\0');
  const ssize_t got = pread(fd, bytes.data(), size, 0);
  close(fd);
  if (got < 0) {
    FailRead(path, "the file cannot be read: " + SystemError());
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace merivo::wordproc
