#pragma once

#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

enum class TImageFormat { Png, Jpeg, Gif };

// The resolution of an image file that gives none, and the range of those taken as given.
inline constexpr double kDefaultResolution = 96;
inline constexpr double kMinResolution = 1;
inline constexpr double kMaxResolution = 10000;

// What the headers of an image file tell: its format, its size in pixels and its
// resolution.
struct MERIVO_EXPORT TImageInfo {
  TImageFormat Format = TImageFormat::Png;
  int Width = 0;
  int Height = 0;
  // Pixels per inch, from kMinResolution to kMaxResolution; kDefaultResolution when the
  // file gives none or one outside that range.
  double ResolutionX = kDefaultResolution;
  double ResolutionY = kDefaultResolution;

  // "png", "jpeg" or "gif".
  const char* Extension() const;
  // "image/png", "image/jpeg" or "image/gif".
  const char* ContentType() const;
  // The size at the file's resolution, in points (1/72 inch).
  double WidthPoints() const { return Width * 72.0 / ResolutionX; }
  double HeightPoints() const { return Height * 72.0 / ResolutionY; }
};

// Whether bytes begin as a PNG, JPEG or GIF file does.
MERIVO_EXPORT bool LooksLikeImage(const std::string& bytes);

// Reads the headers of a PNG, JPEG or GIF image held in bytes, through libpng,
// libjpeg-turbo and giflib; the image data itself is not decoded. Raises Exception naming
// `name` when the bytes are no such image or their headers are damaged.
MERIVO_EXPORT TImageInfo ReadImageInfo(const std::string& bytes, const std::string& name);

}  // namespace merivo
