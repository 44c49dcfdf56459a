#include <merivo/api/StandardStreams.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <merivo/framework/SystemCalls.h>

namespace merivo {

namespace {

// Writes all of size bytes to fd; false with errno set when it cannot.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Reads from a descriptor until the end, handing each piece to take, which returns false
// when it cannot take it: "read" or "write" for the side that failed (errno set), null
// when all is read.
template <class F>
const char* ReadPieces(int from, F take) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return "read";
    if (got == 0)
      return nullptr;
    if (!take(buffer, static_cast<size_t>(got)))
      return "write";
  }
}

// Copies from one descriptor to the other until the end; the failing side and errno when
// it cannot.
const char* Copy(int from, int to) {
  return ReadPieces(from, [to](const char* data, size_t size) { return WriteAll(to, data, size); });
}

// Ignores SIGPIPE while it lives, so that a reader that went away is a write error of
// this process, which then cleans up as for any other, rather than the end of it.
class TNoBrokenPipeSignal {
 public:
  TNoBrokenPipeSignal() { FBefore = ::signal(SIGPIPE, SIG_IGN); }
  ~TNoBrokenPipeSignal() { ::signal(SIGPIPE, FBefore); }
  TNoBrokenPipeSignal(const TNoBrokenPipeSignal&) = delete;
  TNoBrokenPipeSignal& operator=(const TNoBrokenPipeSignal&) = delete;

 private:
  void (*FBefore)(int);
};

}  // namespace

std::string TemplateFileFor(const std::string& name, const std::string& folder) {
  if (name != kStandardStream)
    return name;
  const std::string copy = folder + "/template";
  const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    throw Exception("cannot keep the template from standard input: " +
                    std::string(std::strerror(errno)));
  const char* failed = Copy(STDIN_FILENO, fd);
  const int error = errno;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  if (failed) {
    throw Exception(std::string(std::strcmp(failed, "read") == 0 ? "cannot read" : "cannot keep") +
                    " the template from standard input: " + std::strerror(error));
  }
  if (size == 0)
    throw Exception("standard input holds no template (it is empty)");
  return copy;
}

std::string ReadStandardInput() {
  std::string text;
  if (ReadPieces(STDIN_FILENO, [&text](const char* data, size_t size) {
        text.append(data, size);
        return true;
      })) {
    throw Exception(std::string("cannot read standard input: ") + std::strerror(errno));
  }
  return text;
}

void CheckInputFile(const std::string& fileName, const std::string& what) {
  const TFileKind kind = FileKind(fileName);
  if (kind == TFileKind::Missing)
    throw Exception("cannot read " + what + " " + fileName + ": it does not exist");
  if (kind != TFileKind::Regular) {
    throw Exception("cannot read " + what + " " + fileName + ": it is " + FileKindText(kind) +
                    ", not a file (give - to read standard input)");
  }
}

void CheckInputUsedOnce(const TRenderOptions& options) {
  std::vector<std::string> readers;
  if (options.TemplateFile == kStandardStream)
    readers.emplace_back("the template");
  if (options.ValuesFile == kStandardStream)
    readers.emplace_back("the values (--values -)");
  if (options.DataFile == kStandardStream)
    readers.emplace_back("the data (--data -)");
  if (readers.size() == 2)
    throw EUsageError("standard input can give " + readers[0] + " or " + readers[1] + ", not both");
  if (readers.size() > 2) {
    throw EUsageError("standard input can give one of " + readers[0] + ", " + readers[1] + " and " +
                      readers[2] + ", not all three");
  }
}

void CheckOutputNotTerminal() {
  if (::isatty(STDOUT_FILENO)) {
    throw EUsageError(
        "-o -: standard output is a terminal, and a report is no text for it; send it to a "
        "file or a pipe (merivo render T.docx -o - > report.docx), or give -o FILE");
  }
}

void WriteToOutput(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw Exception("cannot read the report " + fileName + ": " + std::strerror(errno));
  const TNoBrokenPipeSignal noSignal;
  const char* failed = Copy(fd, STDOUT_FILENO);
  const int error = errno;
  ::close(fd);
  if (failed)
    throw Exception("cannot write the report to standard output: " +
                    std::string(std::strerror(error)));
}

}  // namespace merivo
