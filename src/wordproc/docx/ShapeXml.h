#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace merivo::wordproc {

// Where a text box's story goes in its anchor XML: each w:txbxContent holds this marker.
inline constexpr const char* kStoryMarker = "<!--merivo:story-->";
// The marker of a group's item (from 0), in place of kStoryMarker.
std::string ItemStoryMarker(size_t item);

// One text box of a drawing.
struct TTextBoxParts {
  // The content read as the text box's story.
  pugi::xml_node TextContent;
  // Every w:txbxContent that gets the story back: one per form of the text box.
  std::vector<pugi::xml_node> Contents;
  int64_t TextWidthTwips = 0;
};

// What a drawing (w:drawing, w:pict, w:object or mc:AlternateContent) holds.
struct TShapeParts {
  // The text boxes: one for a text box, one per text box of a group (wpg:wgp, v:group).
  // Empty for a drawing without text (a picture), and for one that holds several text
  // boxes outside a group or whose two forms do not agree: those stay as they are.
  std::vector<TTextBoxParts> Boxes;
  bool Group = false;
  // Anchored to the page or paragraph rather than standing in the line.
  bool Floating = false;
};

TShapeParts FindShapeParts(const pugi::xml_node& drawing);

// The drawing's XML with a marker in place of the content of each text box form (the
// item markers for a group).
std::string AnchorXml(const pugi::xml_node& drawing, const TShapeParts& parts);

}  // namespace merivo::wordproc
