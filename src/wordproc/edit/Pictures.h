#pragma once

#include <memory>

#include <merivo/wordproc/model/Position.h>
#include <merivo/wordproc/model/Shape.h>

namespace merivo::wordproc {

// Puts a new inline picture of an image in place of the characters between two anchors of
// one story. The picture takes the image's natural size (its pixels at its resolution),
// scaled down, aspect kept, to the width text can take there (in a cell, the cell's width
// less its margins) and to at most 22 inches a side. Returns the picture's shape.
TShape& AddInlinePicture(const TAnchor& from, const TAnchor& to,
                         std::shared_ptr<const TMedia> media);

// Shows another image in a picture, stretched over its frame as a fill is; the frame stays.
void ReplaceImage(TPicture& picture, std::shared_ptr<const TMedia> media);

}  // namespace merivo::wordproc
