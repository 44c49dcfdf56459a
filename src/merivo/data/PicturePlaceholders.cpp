/*
 * Finds the pictures of the selected story and reads their texts as placeholder tags. The
 * selection has to cover the story before StoryPictures is called, and PlaceholderName then judges
 * one text at a time.
 */
#include <merivo/data/PicturePlaceholders.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The type of a picture among the shapes (msoPicture).
constexpr int64_t msoPicture = 13;

}  // namespace

const char* const kPictureKeywords[2] = {"image:", "qr:"};
// The order counts: ParseImagePlaceholders takes the first text that resolves.
const char* const kPlaceholderTexts[2] = {"AlternativeText", "Title"};

std::vector<OleVariant> StoryPictures(const OleVariant& wordApp) {
  std::vector<OleVariant> pictures;
  const OleVariant range = wordApp.Get("Selection").Get("Range");
  const OleVariant inlines = range.Get("InlineShapes");
  const int64_t inlineCount = inlines.Get("Count").AsInteger();
  // Word collections count from 1.
  for (int64_t i = 1; i <= inlineCount; ++i)
    pictures.push_back(inlines.Call("Item", {i}));
  const OleVariant shapes = range.Get("ShapeRange");
  const int64_t shapeCount = shapes.Get("Count").AsInteger();
  for (int64_t i = 1; i <= shapeCount; ++i) {
    OleVariant shape = shapes.Call("Item", {i});
    // A ShapeRange also holds text boxes and drawings, so floating shapes are filtered by type;
    // inline shapes are taken as they come.
    if (shape.Get("Type").AsInteger() == msoPicture)
      pictures.push_back(std::move(shape));
  }
  return pictures;
}

std::optional<TPlaceholder> PlaceholderName(const std::string& text, const TWRMarks& marks) {
  const std::string upperPostfix = UpperCase(marks.Postfix);
  const std::string trimmed = Trim(text);
  const std::string upper = UpperCase(trimmed);
  for (const char* keyword : kPictureKeywords) {
    const std::string opening = UpperCase(marks.Prefix + keyword);
    // The name needs at least one character: "<#image:>" has 9, just the 8 of the opening and 1 of
    // the postfix, and is refused. The length test also keeps the positions below in range.
    if (upperPostfix.empty() || upper.size() <= opening.size() + upperPostfix.size() ||
        upper.compare(0, opening.size(), opening) != 0 ||
        upper.compare(upper.size() - upperPostfix.size(), upperPostfix.size(), upperPostfix) != 0) {
      continue;
    }
    return TPlaceholder{keyword, trimmed.substr(opening.size(), trimmed.size() - opening.size() -
                                                                    upperPostfix.size())};
  }
  return std::nullopt;
}

}  // namespace merivo
