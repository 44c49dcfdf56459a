#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/framework/FileIdentity.h>
#include <merivo/framework/Graphics.h>

namespace merivo {

// What names the image of a picture: a path given as text, or the bytes of a BLOB field.
struct MERIVO_EXPORT TImageValue {
  // How the image is named in messages: "value Logo", "field PRODUCTS.PHOTO".
  std::string Source;
  // The path, or the BLOB's bytes.
  std::string Text;
  bool Blob = false;
};

// Gives the image of a name, or nullopt when the name is not its business.
using TImageResolver = std::function<std::optional<TImageValue>(const std::string& name)>;

// A placeholder picture's tag: its keyword ("image:", "qr:") and the name after it.
struct MERIVO_EXPORT TPlaceholder {
  std::string Keyword;
  std::string Name;
};

// Gives the image or value of a placeholder, or nullopt when it is not its business.
using TPlaceholderResolver =
    std::function<std::optional<TImageValue>(const TPlaceholder& placeholder)>;

// The largest image taken, from a file or a BLOB.
inline constexpr uint64_t kMaxImageBytes = uint64_t(256) << 20;

// An image as the word processor gets it: the bytes of a PNG, JPEG or GIF file, checked,
// with what their headers tell. The word processor takes the bytes themselves
// (InlineShapes.AddPictureBytes, Fill.UserPictureBytes), never a path to read again, so
// that what was checked is what goes into the report. Images made in memory come this way
// too.
struct MERIVO_EXPORT TPictureImage {
  std::string Bytes;
  TImageInfo Info;

  // Exception naming source when the bytes are larger than kMaxImageBytes or hold no
  // image.
  static TPictureImage OfBytes(std::string bytes, const std::string& source);
};

// The folders that image files may be read from, so that a value or a pool query cannot
// pull any file of the machine into a report.
class MERIVO_EXPORT TImageFolders {
 public:
  // Folders that do not exist are left out.
  explicit TImageFolders(const std::vector<std::string>& folders);
  ~TImageFolders();
  TImageFolders(const TImageFolders&) = delete;
  TImageFolders& operator=(const TImageFolders&) = delete;

  // The image file a path names, opened once beneath the allowed folder it lies in and
  // read from that descriptor: a relative path is looked up in each folder in turn. The
  // file read is added to read; messages name it by its path in its folder. nullopt when the path
  // leads to no file in any folder (also through a link that leads outside, however it changes
  // meanwhile); Exception naming the file when it is no regular file, is too large or holds no
  // image.
  std::optional<TPictureImage> Read(const std::string& path, TInputFiles& read) const;

 private:
  // A descriptor open on the file path names beneath one of the folders, or -1; found
  // gets the file's path in that folder.
  int OpenBeneathFolders(const std::string& path, std::string& found) const;

  struct TFolder {
    std::string Path;  // with every link followed, ending in the path delimiter
    int Fd;            // open on the folder itself
  };
  std::vector<TFolder> FFolders;
};

}  // namespace merivo
