/*
 * Loads images for the report from a fixed set of folders, each held open by a descriptor. Read
 * finds and opens the file beneath one of them, reads it from that descriptor, and lets OfBytes
 * check its size and headers.
 */
#include <merivo/data/ImageFiles.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

TPictureImage TPictureImage::OfBytes(std::string bytes, const std::string& source) {
  if (bytes.size() > kMaxImageBytes)
    throw Exception(source + " is larger than " + std::to_string(kMaxImageBytes >> 20) + " MB");
  // Must come before the bytes are moved into the result.
  TImageInfo info = ReadImageInfo(bytes, source);
  return TPictureImage{std::move(bytes), info};
}

TImageFolders::TImageFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // An empty folder name stands for the current directory.
    const std::string real = RealPath(folder.empty() ? "." : folder);
    if (real.empty())
      continue;
    const int fd = ::open(real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // The closing delimiter keeps the prefix test exact: "/img/" does not match "/img2/".
    if (fd >= 0)
      FFolders.push_back({real.back() == PathDelim ? real : real + PathDelim, fd});
  }
}

TImageFolders::~TImageFolders() {
  for (const TFolder& folder : FFolders)
    ::close(folder.Fd);
}

int TImageFolders::OpenBeneathFolders(const std::string& path, std::string& found) const {
  std::vector<std::string> candidates;
  if (path[0] == PathDelim) {
    candidates.push_back(path);
  } else {
    for (const TFolder& folder : FFolders)
      candidates.push_back(folder.Path + path);
  }
  for (const std::string& candidate : candidates) {
    // The folder part tells which allowed folder the file lies in; the kernel then walks
    // the rest again beneath that folder, so a part swapped meanwhile cannot lead out.
    const std::string name = ExtractFileName(candidate);
    // Only the folder part is resolved below, so a last part that is itself a folder step is
    // refused here.
    if (name.empty() || name == "." || name == "..")
      continue;
    std::string within = RealPath(ExtractFilePath(candidate));
    if (within.empty())
      continue;
    if (within.back() != PathDelim)
      within += PathDelim;
    for (const TFolder& folder : FFolders) {
      if (within.compare(0, folder.Path.size(), folder.Path) != 0)
        continue;
      // For folder "/srv/img/" and file "/srv/img/a/b.png" the kernel is given "a/b.png".
      const int fd = OpenBeneath(folder.Fd, within.substr(folder.Path.size()) + name);
      if (fd >= 0) {
        found = within + name;
        return fd;
      }
      // Without the system call each lookup would fail and look like a missing file, so this is
      // reported instead of tried further.
      if (errno == ENOSYS) {
        throw Exception("cannot read " + path +
                        ": this system cannot open a file beneath a folder (openat2, Linux 5.6)");
      }
    }
  }
  return -1;
}

std::optional<TPictureImage> TImageFolders::Read(const std::string& path, TInputFiles& read) const {
  if (path.empty())
    return std::nullopt;
  std::string found;
  const int fd = OpenBeneathFolders(path, found);
  if (fd < 0)
    return std::nullopt;
  std::string bytes;
  try {
    bytes = ReadRegularFile(fd, found, kMaxImageBytes);
    // The identity comes from the open descriptor, so it belongs to the file whose bytes were
    // read.
    if (const std::optional<TFileId> id = FileIdOf(fd))
      read.Add(*id, "the image file " + found);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return TPictureImage::OfBytes(std::move(bytes), found);
}

}  // namespace merivo
