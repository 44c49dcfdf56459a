/*
 * Decides which image files may be read and hands images over as files on disk. TImageFolders
 * resolves a path and accepts it when the real file lies below one of its folders. TPictureFile
 * has ReadImageInfo examine the bytes first, so an object exists for an image that passed, and it
 * owns the temporary file it writes for BLOB bytes until its destructor removes it.
 */
#include "merivo/data/ImageFiles.h"

#include <atomic>

#include "framework/SignalCleanup.h"
#include "framework/SysUtils.h"
#include "framework/SystemCalls.h"

namespace merivo {

TImageFolders::TImageFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string real = RealPath(folder.empty() ? "." : folder);
    // The closing delimiter keeps the prefix test in Find to whole folder names: "/img/" does not
    // cover "/img2/a.png", as "/img" would.
    if (!real.empty() && FileKind(real) == TFileKind::Folder)
      FFolders.push_back(real.back() == PathDelim ? real : real + PathDelim);
  }
}

std::optional<std::string> TImageFolders::Find(const std::string& path) const {
  if (path.empty())
    return std::nullopt;
  std::vector<std::string> candidates;
  if (path[0] == PathDelim) {
    candidates.push_back(path);
  } else {
    for (const std::string& folder : FFolders)
      candidates.push_back(folder + path);
  }
  for (const std::string& candidate : candidates) {
    const std::string real = RealPath(candidate);
    for (const std::string& folder : FFolders) {
      if (real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0)
        return real;
    }
  }
  return std::nullopt;
}

TPictureFile TPictureFile::OfFile(const std::string& path) {
  const std::string bytes = ReadRegularFile(path, kMaxImageBytes);
  return TPictureFile(path, ReadImageInfo(bytes, path), false);
}

TPictureFile TPictureFile::OfBytes(const std::string& bytes, const std::string& source) {
  const TImageInfo info = ReadImageInfo(bytes, source);
  static std::atomic<unsigned> made{0};
  for (;;) {
    const std::string name = GetTempPath() + "merivo_image_" + std::to_string(GetTickCount()) +
                             "_" + std::to_string(++made) + "." + info.Extension();
    // Held over both the writing and the registering, so that no signal falls between them and
    // leaves the file behind.
    const TSignalHold hold;
    if (WriteNewFile(name, bytes)) {
      RemoveOnSignal(name);
      return TPictureFile(name, info, true);
    }
  }
}

TPictureFile::TPictureFile(TPictureFile&& other) noexcept
    : FPath(std::move(other.FPath)), FInfo(other.FInfo), FTemporary(other.FTemporary) {
  // The file now belongs to the new object; otherwise both destructors would delete it.
  other.FTemporary = false;
}

TPictureFile::~TPictureFile() {
  if (FTemporary) {
    DeleteFile(FPath);
    KeepOnSignal(FPath);
  }
}

}  // namespace merivo
