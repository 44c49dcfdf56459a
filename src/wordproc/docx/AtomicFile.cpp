#include "wordproc/docx/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "wordproc/docx/FileError.h"

namespace merivo::wordproc {

namespace {

std::string SystemError() {
  return std::strerror(errno);
}

// A new, empty file beside path with a unique name; the name is returned.
std::string CreateTempBeside(const std::string& path) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    FailWrite(path, "cannot create a file in " + folder.string() + ": " + SystemError());
  }
  close(fd);
  return pattern;
}

void Install(const std::string& temp, const std::string& path) {
  // mkstemp creates the file for the owner only; give it the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  chmod(temp.c_str(), 0666 & ~mask);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string fault = SystemError();
    std::remove(temp.c_str());
    FailWrite(path, fault);
  }
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temp = CreateTempBeside(path);
  int fd = open(temp.c_str(), O_WRONLY | O_TRUNC);
  bool ok = fd >= 0;
  size_t written = 0;
  while (ok && written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    ok = n > 0;
    written += ok ? n : 0;
  }
  std::string fault = ok ? "" : SystemError();
  if (fd >= 0) {
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (ok && !(synced && closed)) {
      ok = false;
      fault = SystemError();
    }
  }
  if (!ok) {
    std::remove(temp.c_str());
    FailWrite(path, fault);
  }
  Install(temp, path);
}

void ReplaceFileAtomically(const std::string& path,
                           const std::function<void(const std::string&)>& produce) {
  const std::string temp = CreateTempBeside(path);
  try {
    produce(temp);
  } catch (...) {
    std::remove(temp.c_str());
    throw;
  }
  Install(temp, path);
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
