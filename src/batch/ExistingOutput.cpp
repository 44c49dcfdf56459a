/*
 * Looks at what already stands under an output's name. CheckOutputPlace throws unless the place is
 * empty or holds a regular file; HoldsCompleteReport judges by the extension whether such a file
 * is whole.
 */
#include <merivo/batch/ExistingOutput.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Zip.h>

namespace merivo::batch {

namespace {

// Whether a PDF file ends as a complete one does: in "%%EOF", blanks after it allowed.
bool EndsAsPdf(const std::string& fileName) {
  const int fd = wordproc::OpenRegularFile(fileName, fileName);
  struct stat info {};
  const off_t size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
  std::string end(static_cast<size_t>(std::min<off_t>(size, 1024)), '\0');
  // Reads at most the last 1024 bytes: a file of 5000 bytes is read from 3976, one of 300 bytes
  // from 0.
  const ssize_t got = ::pread(fd, end.data(), end.size(), size - static_cast<off_t>(end.size()));
  ::close(fd);
  // A failed read gives -1, which becomes length 0, and the file then counts as incomplete.
  end.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
  while (!end.empty() && static_cast<unsigned char>(end.back()) <= ' ')
    end.pop_back();
  return end.ends_with("%%EOF");
}

}  // namespace

void CheckOutputPlace(const std::string& output) {
  struct stat info {};
  // lstat looks at a link itself, so a link to nothing is caught too. A name it cannot look up
  // passes as empty.
  if (::lstat(output.c_str(), &info) != 0)
    return;
  if (S_ISLNK(info.st_mode)) {
    throw Exception("cannot write " + output +
                    ": it is a symbolic link, and a batch does not write through links");
  }
  const TFileKind kind = FileKind(output);
  if (kind != TFileKind::Regular)
    throw Exception(output + " is not a regular file: it is " + FileKindText(kind));
}

bool HoldsCompleteReport(const std::string& output) {
  const std::string extension = LowerCase(std::filesystem::path(output).extension().string());
  try {
    if (extension == ".pdf")
      return EndsAsPdf(output);
    // Anything but a PDF is opened as a zip archive; a file that is none throws, which means
    // incomplete here.
    const auto archive = wordproc::TZipSource::OpenFile(output, output);
    if (extension == ".odt")
      wordproc::ReadZip(archive, [](const std::string&) { return false; });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace merivo::batch
