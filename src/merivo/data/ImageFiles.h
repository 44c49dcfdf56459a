#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/TempFiles.h"

namespace merivo {

// What names the image of a picture: a path given as text, or the bytes of a BLOB field.
struct TImageValue {
  // How the image is named in messages: "value Logo", "field PRODUCTS.PHOTO".
  std::string Source;
  // The path, or the BLOB's bytes.
  std::string Text;
  bool Blob = false;
};

// Gives the image of a name, or nullopt when the name is not its business.
using TImageResolver = std::function<std::optional<TImageValue>(const std::string& name)>;

// A placeholder picture's tag: its keyword ("image:", "qr:") and the name after it.
struct TPlaceholder {
  std::string Keyword;
  std::string Name;
};

// Gives the image or value of a placeholder, or nullopt when it is not its business.
using TPlaceholderResolver =
    std::function<std::optional<TImageValue>(const TPlaceholder& placeholder)>;

// The folders that image files may be read from, so that a value or a pool query cannot
// pull any file of the machine into a report.
class TImageFolders {
 public:
  // Folders that do not exist are left out.
  explicit TImageFolders(const std::vector<std::string>& folders);

  // The file a path names: a relative path is looked up in each folder in turn. nullopt
  // when it exists in none of them, or lies outside all of them once its links are
  // followed.
  std::optional<std::string> Find(const std::string& path) const;

 private:
  // Each with every link followed, ending in the path delimiter.
  std::vector<std::string> FFolders;
};

// The largest image file taken.
inline constexpr uint64_t kMaxImageBytes = uint64_t(256) << 20;

// An image file for the word processor, checked to be a PNG, JPEG or GIF image: the file
// named, or a temporary file holding a BLOB's bytes, which goes with the object.
class TPictureFile {
 public:
  // Exception naming the file or source when it cannot be read or holds no image.
  static TPictureFile OfFile(const std::string& path);
  static TPictureFile OfBytes(const std::string& bytes, const std::string& source);
  const std::string& Path() const { return FTemporary ? FTemporary->Path() : FPath; }
  const TImageInfo& Info() const { return FInfo; }

 private:
  TPictureFile(std::string path, TImageInfo info) : FPath(std::move(path)), FInfo(info) {}
  TPictureFile(TTemporaryFile file, TImageInfo info) : FInfo(info), FTemporary(std::move(file)) {}
  std::string FPath;
  TImageInfo FInfo;
  std::optional<TTemporaryFile> FTemporary;
};

}  // namespace merivo
