#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace merivo::wordproc {

// Where a shape's story goes in its anchor XML: each w:txbxContent holds this marker.
inline constexpr const char* kStoryMarker = "<!--merivo:story-->";

// What a drawing (w:drawing, w:pict, w:object or mc:AlternateContent) holds.
struct TShapeParts {
  // The text box content read as the shape's story; null when the drawing is no text box
  // (a picture) or holds several text boxes, which then stay as they are.
  pugi::xml_node TextContent;
  // Every w:txbxContent that gets the story back: one per form of the text box.
  std::vector<pugi::xml_node> Contents;
  // Anchored to the page or paragraph rather than standing in the line.
  bool Floating = false;
  int64_t TextWidthTwips = 0;
};

TShapeParts FindShapeParts(const pugi::xml_node& drawing);

// The drawing's XML with the marker in place of the content of each text box form.
std::string AnchorXml(const pugi::xml_node& drawing, const TShapeParts& parts);

}  // namespace merivo::wordproc
