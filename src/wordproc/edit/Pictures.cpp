#include <merivo/wordproc/edit/Pictures.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <merivo/wordproc/edit/ItemInsert.h>
#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Table.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

constexpr int64_t kEmuPerTwip = 635;
// The largest side of a new picture: 22 inches, beyond the largest page Word has.
constexpr int64_t kMaxPictureEmu = 22 * 914400;
// The left and right cell margins of a table that sets none, as Word's default table
// style has them.
constexpr int64_t kDefaultCellMarginTwips = 108;

// A margin (left or right) of a cell: its own (w:tcMar), else its table's (w:tblCellMar).
int64_t CellMarginTwips(const TCell& cell, bool right) {
  const TTable* table = cell.Row() ? cell.Row()->Table() : nullptr;
  // The cell's properties come first, and each side falls back by itself: a cell that sets only
  // its left margin still gets the right one from the table.
  for (const std::string_view props :
       {std::string_view(cell.PropsXml()),
        table ? std::string_view(table->PropsXml()) : std::string_view()}) {
    size_t at = 0;
    for (const char* margins : {"tcMar", "tblCellMar"}) {
      const std::string_view tag = StartTag(props, margins, 0, &at);
      if (tag.empty() || tag.ends_with("/>"))
        continue;
      // The next occurrence of the name is in the closing tag. Ending there keeps the search for a
      // side from finding a border of the same name further on.
      const size_t end = props.find(margins, at + tag.size());
      const std::string_view content = props.substr(at, end - at);
      // Word writes left and right; the strict names are start and end.
      for (const char* side : {right ? "right" : "left", right ? "end" : "start"}) {
        if (auto width = IntAttribute(StartTag(content, side), "w"))
          return *width;
      }
    }
  }
  return kDefaultCellMarginTwips;
}

int64_t AvailableWidthEmu(const TAnchor& at) {
  int64_t twips = AvailableWidthTwips(at);
  if (const TCell* cell = CellOf(*at.Leaf))
    twips -= CellMarginTwips(*cell, false) + CellMarginTwips(*cell, true);
  // At least one twip is left, so margins wider than the cell cannot make the picture's width zero
  // or negative.
  return std::max<int64_t>(twips, 1) * kEmuPerTwip;
}

}  // namespace

TShape& AddInlinePicture(const TAnchor& from, const TAnchor& to,
                         std::shared_ptr<const TMedia> media) {
  const TAnchor at = from == to ? from : DeleteSpan(from, to);
  const TAnchor point = InsertionPoint(at);
  TParagraph& paragraph = *point.Paragraph();

  auto shape = MakeCounted<TShape>(std::string(), false);
  shape->SetInline(true);
  TPicture picture;
  // At most as wide as the text there and never beyond the page, aspect kept.
  const double width = media->Info.WidthPoints() * kEmuPerPoint;
  const double height = media->Info.HeightPoints() * kEmuPerPoint;
  const double largest = static_cast<double>(kMaxPictureEmu);
  const double scale = std::min({1.0, static_cast<double>(AvailableWidthEmu(point)) / width,
                                 largest / width, largest / height});
  picture.WidthEmu = std::clamp<int64_t>(std::llround(width * scale), 1, kMaxPictureEmu);
  picture.HeightEmu = std::clamp<int64_t>(std::llround(height * scale), 1, kMaxPictureEmu);
  picture.Media = std::move(media);
  picture.Changed = true;
  shape->SetPicture(std::move(picture));

  // The picture goes in front of the character at the point.
  InsertItem(paragraph, point.Offset, TInline(shape), TItemPlace::BeforeCharacter);
  return *shape;
}

void ReplaceImage(TPicture& picture, std::shared_ptr<const TMedia> media) {
  picture.Media = std::move(media);
  // The crop was measured on the old image and would cut the new one wrongly.
  picture.CropLeft = picture.CropTop = picture.CropRight = picture.CropBottom = 0;
  picture.Changed = true;
}

}  // namespace merivo::wordproc
