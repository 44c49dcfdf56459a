#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <merivo/framework/Graphics.h>

namespace merivo::wordproc {

// An image this layer put into a document: its bytes as the file gave them (never
// encoded anew) and what its headers tell. Pictures that show the same image share one;
// the file layer stores each image once.
struct TMedia {
  std::string Bytes;
  TImageInfo Info;
};

// What this layer reads and changes of a picture (a drawing that shows one image): the
// size of its frame, its alternative text and title, the image when this layer has put
// one in, and the part of the image shown. The rest of the drawing (position, wrapping,
// border, effects) stays in the shape's XML.
struct TPicture {
  // The frame, in EMU (914400 to the inch).
  int64_t WidthEmu = 0;
  int64_t HeightEmu = 0;
  std::string Description;
  std::string Title;
  // The image this layer has put in; null while the picture shows the one the file holds.
  std::shared_ptr<const TMedia> Media;
  // The part of the image the frame shows, from each edge in 1/100000 of the image's
  // size; negative values leave room around the image.
  int64_t CropLeft = 0;
  int64_t CropTop = 0;
  int64_t CropRight = 0;
  int64_t CropBottom = 0;
  // Whether this layer has changed anything above, so that the drawing is written anew.
  bool Changed = false;
};

// EMU per point.
inline constexpr int64_t kEmuPerPoint = 12700;

}  // namespace merivo::wordproc
