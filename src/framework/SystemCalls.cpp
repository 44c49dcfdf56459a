/*
 * Wraps the system's calls for time, temporary folders, file access and path names. Reading and
 * copying go through OpenRegularFile or the descriptor form of ReadRegularFile, which judge the
 * opened descriptor rather than the name, so a file swapped in after the open does not change the
 * verdict. New files are created with O_EXCL and unlinked again when writing fails. Two settings
 * are kept between calls: the tick source, shared by the threads under a mutex, and the temporary
 * folder, one per thread.
 */
#include <merivo/framework/SystemCalls.h>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// Counts time spent suspended too. Cutting to 32 bits makes the counter start again at 0 after
// 2^32 ms, about 49.7 days, so compare ticks by unsigned difference.
uint32_t SystemTickCount() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const uint64_t msecs =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(msecs);
}

std::mutex& TickSourceLock() {
  static std::mutex lock;
  return lock;
}

std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

std::string& ThreadTempPath() {
  thread_local std::string folder;
  return folder;
}

// A regular file opened for reading; a FIFO put in the file's place is not waited on.
int OpenRegularFile(const std::string& fileName) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the fstat below gets to
  // refuse it. The caller owns the descriptor and must close it.
  const int in = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0)
    throw Exception("cannot read " + fileName + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    throw Exception("cannot read " + fileName + ": it is not a regular file");
  }
  return in;
}

}  // namespace

std::string GetTempPath() {
  const char* env = std::getenv("TMPDIR");
  // A TMPDIR folder this process cannot make files in (another user's) gives way to the
  // system's; one that does not exist stays, so that what fails names it.
  const bool usable =
      env && *env && (FileKind(env) != TFileKind::Folder || ::access(env, W_OK | X_OK) == 0);
  // The thread's own folder wins even over a usable TMPDIR. Each choice is non-empty, which back()
  // below needs.
  std::string folder = !ThreadTempPath().empty() ? ThreadTempPath() : usable ? env : "/tmp";
  if (folder.back() != PathDelim)
    folder += PathDelim;
  return folder;
}

uint32_t GetTickCount() {
  // The source is copied under the lock and called after it is released, so a slow source holds
  // nobody up and one that calls SetTickCountSource does not deadlock.
  std::function<uint32_t()> source;
  {
    std::lock_guard<std::mutex> guard(TickSourceLock());
    source = TickSource();
  }
  return source ? source() : SystemTickCount();
}

void SetTickCountSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> guard(TickSourceLock());
  TickSource() = std::move(source);
}

void SetThreadTempPath(const std::string& folder) {
  ThreadTempPath() = folder;
}

void Sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool FileExists(const std::string& fileName) {
  struct stat info {};
  return !fileName.empty() && ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TFileKind FileKind(const std::string& fileName) {
  struct stat info {};
  if (fileName.empty() || ::stat(fileName.c_str(), &info) != 0)
    return TFileKind::Missing;
  if (S_ISREG(info.st_mode))
    return TFileKind::Regular;
  if (S_ISDIR(info.st_mode))
    return TFileKind::Folder;
  if (S_ISFIFO(info.st_mode))
    return TFileKind::Fifo;
  if (S_ISSOCK(info.st_mode))
    return TFileKind::Socket;
  return TFileKind::Device;
}

std::string FileKindText(TFileKind kind) {
  switch (kind) {
    case TFileKind::Missing:
      return "missing";
    case TFileKind::Regular:
      return "a file";
    case TFileKind::Folder:
      return "a folder";
    case TFileKind::Fifo:
      return "a FIFO (named pipe)";
    case TFileKind::Device:
      return "a device";
    case TFileKind::Socket:
      return "a socket";
  }
  return "";
}

bool CopyToNewFile(const std::string& source, const std::string& dest) {
  // The source is opened first, so a missing one throws before dest is created.
  const int in = OpenRegularFile(source);
  // O_EXCL makes the test for the name and the creation one step, and it refuses a symbolic link
  // at dest too.
  const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    // Kept because close may overwrite errno.
    const int error = errno;
    ::close(in);
    if (error == EEXIST)
      return false;
    throw Exception("cannot create " + dest + ": " + std::strerror(error));
  }
  std::string fault;
  char buffer[65536];
  while (fault.empty()) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      fault = "cannot read " + source + ": " + std::strerror(errno);
    if (got <= 0)
      break;
    for (ssize_t done = 0; done < got && fault.empty();) {
      // write may take only part of the block; done moves on by what it took, and an interrupted
      // call is simply repeated.
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR)
        fault = "cannot write " + dest + ": " + std::strerror(errno);
      done += put > 0 ? put : 0;
    }
  }
  ::close(in);
  // close can report a write error that came late, so it counts as a failed copy; an earlier fault
  // keeps its message.
  if (::close(out) != 0 && fault.empty())
    fault = "cannot write " + dest + ": " + std::strerror(errno);
  if (!fault.empty()) {
    ::unlink(dest.c_str());
    throw Exception(fault);
  }
  return true;
}

std::string ReadRegularFile(const std::string& fileName, uint64_t limit) {
  const int in = OpenRegularFile(fileName);
  try {
    std::string bytes = ReadRegularFile(in, fileName, limit);
    ::close(in);
    return bytes;
  } catch (...) {
    ::close(in);
    throw;
  }
}

// Reads from the descriptor's current offset, without seeking to the start.
std::string ReadRegularFile(int fd, const std::string& fileName, uint64_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    throw Exception("cannot read " + fileName + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode))
    throw Exception("cannot read " + fileName + ": it is not a regular file");
  const std::string tooLarge =
      "cannot read " + fileName + ": it is larger than " + std::to_string(limit >> 20) + " MB";
  // Checked before the reserve, so that an oversized file is refused without asking for its
  // memory.
  if (static_cast<uint64_t>(info.st_size) > limit)
    throw Exception(tooLarge);
  std::string bytes;
  // The whole file at once: no room is asked for twice as the bytes come in.
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw Exception("cannot read " + fileName + ": " + std::strerror(errno));
    if (got == 0)
      break;
    // st_size was only a snapshot: a file may grow while it is read, and many files under /proc
    // report 0, so the limit is checked against the bytes that came in.
    if (bytes.size() + static_cast<size_t>(got) > limit)
      throw Exception(tooLarge);
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

int OpenBeneath(int folderFd, const std::string& relative) {
  open_how how{};
  how.flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // The kernel asks for another try when a rename in the folder raced a lookup of "..".
  long fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = ::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR))
      break;
  }
  // Still -1 if 100 tries did not do, with errno from the last one. What kind of file was opened
  // is not checked here; ReadRegularFile on the descriptor does that.
  return static_cast<int>(fd);
}

bool WriteNewFile(const std::string& fileName, const std::string& bytes) {
  const int out = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    if (errno == EEXIST)
      return false;
    throw Exception("cannot create " + fileName + ": " + std::strerror(errno));
  }
  std::string fault;
  for (size_t done = 0; done < bytes.size() && fault.empty();) {
    const ssize_t put = ::write(out, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno != EINTR)
      fault = "cannot write " + fileName + ": " + std::strerror(errno);
    done += put > 0 ? static_cast<size_t>(put) : 0;
  }
  if (::close(out) != 0 && fault.empty())
    fault = "cannot write " + fileName + ": " + std::strerror(errno);
  if (!fault.empty()) {
    ::unlink(fileName.c_str());
    throw Exception(fault);
  }
  return true;
}

bool DeleteFile(const std::string& fileName) {
  struct stat info {};
  // lstat judges the name itself, so a link to a folder is removed as a link while a real folder
  // is refused.
  return ::lstat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         ::unlink(fileName.c_str()) == 0;
}

std::string GetCurrentDir() {
  // With a null buffer getcwd allocates the result, which must go back through free.
  char* folder = ::getcwd(nullptr, 0);
  if (!folder)
    throw Exception(std::string("cannot tell the current folder: ") + std::strerror(errno));
  std::string result(folder);
  std::free(folder);
  return result.back() == PathDelim ? result : result + PathDelim;
}

std::string ExpandFileName(const std::string& fileName) {
  return !fileName.empty() && fileName[0] == PathDelim ? fileName : GetCurrentDir() + fileName;
}

std::string RealPath(const std::string& fileName) {
  char* real = ::realpath(fileName.c_str(), nullptr);
  if (!real)
    return std::string();
  std::string result(real);
  std::free(real);
  return result;
}

std::string ExtractFilePath(const std::string& fileName) {
  const size_t delim = fileName.rfind(PathDelim);
  return delim == std::string::npos ? std::string() : fileName.substr(0, delim + 1);
}

std::string ExtractFileName(const std::string& fileName) {
  const size_t delim = fileName.rfind(PathDelim);
  return delim == std::string::npos ? fileName : fileName.substr(delim + 1);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  // Searching for the delimiter as well keeps a dot in a folder name from counting: a.b/c with
  // .txt becomes a.b/c.txt, while x.tar.gz with .pdf becomes x.tar.pdf.
  const size_t last = fileName.find_last_of(std::string(".") + PathDelim);
  if (last == std::string::npos || fileName[last] != '.')
    return fileName + extension;
  return fileName.substr(0, last) + extension;
}

}  // namespace merivo
