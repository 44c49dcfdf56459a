#include "merivo/data/ImageFiles.h"

#include "framework/SysUtils.h"
#include "framework/SystemCalls.h"

namespace merivo {

TImageFolders::TImageFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const std::string real = RealPath(folder.empty() ? "." : folder);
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
  return TPictureFile(path, ReadImageInfo(bytes, path));
}

TPictureFile TPictureFile::OfBytes(const std::string& bytes, const std::string& source) {
  const TImageInfo info = ReadImageInfo(bytes, source);
  return TPictureFile(TTemporaryFile("merivo_image_", std::string(".") + info.Extension(), bytes),
                      info);
}

}  // namespace merivo
