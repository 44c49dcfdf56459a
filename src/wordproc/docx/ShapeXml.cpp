/*
 * Finds the text boxes in a drawing's XML and later swaps their text for marker comments.
 * FindShapeParts collects the w:txbxContent nodes, pairs the two forms of an mc:AlternateContent
 * and works out text widths; AnchorXml takes that result, empties the nodes and writes the drawing
 * out. The result holds node handles into the caller's pugixml tree, so the tree must outlive it,
 * and the text must be read before AnchorXml removes it.
 */
#include <merivo/wordproc/docx/ShapeXml.h>

#include <cstdlib>
#include <cstring>

#include <merivo/wordproc/docx/SafeXml.h>

namespace merivo::wordproc {

namespace {

// An inch is 914400 EMU or 1440 twips, hence 635.
constexpr int64_t kEmuPerTwip = 635;
constexpr int64_t kDefaultInsetEmu = 91440;  // 0.1 inch on each side
constexpr int64_t kDefaultVmlInsetTwips = 144;

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// The text box contents in node, not looking inside a text box for nested ones.
void CollectContents(const pugi::xml_node& node, std::vector<pugi::xml_node>& contents) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) {
      continue;
    }
    if (Is(child, "w:txbxContent")) {
      contents.push_back(child);
    } else {
      // Depth-first, so the contents come out in document order, which FindShapeParts relies on to
      // pair two forms by index.
      CollectContents(child, contents);
    }
  }
}

// The first element below node that satisfies the test, not looking inside text box
// contents: what is found there belongs to the shapes in a text box's text.
template <class F>
pugi::xml_node FindOutside(const pugi::xml_node& root, F test) {
  // Walks in document order without recursion and never tests root itself. A null root gives a
  // null result, so lookups can be chained without checks between them.
  pugi::xml_node node = root.first_child();
  while (node) {
    const bool element = node.type() == pugi::node_element && !Is(node, "w:txbxContent");
    if (element && test(node)) {
      return node;
    }
    if (element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    // Climbs to the nearest ancestor with a next sibling, stopping at root so that the walk never
    // leaves its subtree.
    while (node != root && !node.next_sibling()) {
      node = node.parent();
    }
    if (node == root) {
      break;
    }
    node = node.next_sibling();
  }
  return {};
}

pugi::xml_node FindElement(const pugi::xml_node& node, const char* name) {
  return FindOutside(node, [name](const pugi::xml_node& n) { return Is(n, name); });
}

int64_t AttributeOr(const pugi::xml_node& node, const char* name, int64_t fallback) {
  // The fallback also serves a null node, such as an absent wps:bodyPr. An attribute that is
  // present but not numeric gives 0, not the fallback.
  pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? std::atoll(attribute.value()) : fallback;
}

// A length of a VML style ("width:170pt;..."), in twips; 0 when absent.
int64_t VmlStyleTwips(const std::string& style, const std::string& property) {
  size_t at = 0;
  while ((at = style.find(property + ":", at)) != std::string::npos) {
    // The name must start a declaration, so "max-width:" is not taken for "width:".
    if (at == 0 || style[at - 1] == ';' || style[at - 1] == ' ') {
      const char* value = style.c_str() + at + property.size() + 1;
      char* end = nullptr;
      double number = std::strtod(value, &end);
      std::string unit(end, std::min<size_t>(2, std::strlen(end)));
      // Units other than these four count as points of 20 twips: "170pt" gives 3400. A pixel is
      // 1/96 inch, so 15 twips.
      double twips = unit == "in"   ? number * 1440
                     : unit == "cm" ? number * 1440 / 2.54
                     : unit == "mm" ? number * 144 / 2.54
                     : unit == "px" ? number * 15
                                    : number * 20;
      return static_cast<int64_t>(twips);
    }
    at += property.size();
  }
  return 0;
}

bool IsFloating(const pugi::xml_node& node) {
  if (FindElement(node, "wp:anchor")) {
    return true;
  }
  // Only the first v: element with a style attribute decides.
  pugi::xml_node vml = FindOutside(node, [](const pugi::xml_node& n) {
    return std::strncmp(n.name(), "v:", 2) == 0 && n.attribute("style");
  });
  return vml && std::strstr(vml.attribute("style").value(), "position:absolute") != nullptr;
}

// The width inside a text box less its insets, from its DrawingML extent or its VML style.
int64_t TextWidth(const pugi::xml_node& node) {
  if (pugi::xml_node extent = FindElement(node, "wp:extent")) {
    pugi::xml_node bodyPr = FindElement(node, "wps:bodyPr");
    // A cx of 1828800 less two default insets of 91440 leaves 1645920 EMU, or 2592 twips. A box no
    // wider than its insets gives 0.
    int64_t emu = AttributeOr(extent, "cx", 0) - AttributeOr(bodyPr, "lIns", kDefaultInsetEmu) -
                  AttributeOr(bodyPr, "rIns", kDefaultInsetEmu);
    return emu > 0 ? emu / kEmuPerTwip : 0;
  }
  if (pugi::xml_node textbox = FindElement(node, "v:textbox")) {
    // The width stands in the style of the shape around v:textbox: 3400 twips less two insets of
    // 144 gives 3112.
    int64_t width = VmlStyleTwips(textbox.parent().attribute("style").value(), "width");
    return width > 2 * kDefaultVmlInsetTwips ? width - 2 * kDefaultVmlInsetTwips : 0;
  }
  return 0;
}

// The width inside a text box of a DrawingML group: its extent in the group's child
// coordinates, scaled to the group's extent, less its insets; 0 when unknown.
int64_t GroupItemWidth(const pugi::xml_node& drawing, const pugi::xml_node& content) {
  // Two levels up from the content stands the wps:wsp in DrawingML. In a VML group it is another
  // element, so the check below returns 0.
  pugi::xml_node shape = content.parent().parent();
  pugi::xml_node extent = FindElement(drawing, "wp:extent");
  pugi::xml_node groupProps = FindElement(drawing, "wpg:grpSpPr");
  pugi::xml_node childExtent = FindElement(groupProps, "a:chExt");
  pugi::xml_node itemExtent = FindElement(shape.child("wps:spPr"), "a:ext");
  const int64_t groupEmu = AttributeOr(extent, "cx", 0);
  const int64_t childEmu = AttributeOr(childExtent, "cx", 0);
  const int64_t itemEmu = AttributeOr(itemExtent, "cx", 0);
  if (!Is(shape, "wps:wsp") || groupEmu <= 0 || childEmu <= 0 || itemEmu <= 0) {
    return 0;
  }
  pugi::xml_node bodyPr = shape.child("wps:bodyPr");
  // Multiplying before dividing keeps the precision of the integers. An item of 1000000 in a group
  // 3000000 wide with 6000000 child units is 500000 EMU; less the default insets, 317120, or 499
  // twips.
  const int64_t emu = itemEmu * groupEmu / childEmu -
                      AttributeOr(bodyPr, "lIns", kDefaultInsetEmu) -
                      AttributeOr(bodyPr, "rIns", kDefaultInsetEmu);
  return emu > 0 ? emu / kEmuPerTwip : 0;
}

bool IsGroup(const pugi::xml_node& node) {
  return FindElement(node, "wpg:wgp") || FindElement(node, "v:group");
}

}  // namespace

std::string ItemStoryMarker(size_t item) {
  return "<!--merivo:story " + std::to_string(item) + "-->";
}

TShapeParts FindShapeParts(const pugi::xml_node& drawing) {
  TShapeParts parts;
  pugi::xml_node primary = drawing;
  std::vector<pugi::xml_node> contents;
  // The contents of the other form, matched one by one with those read.
  std::vector<pugi::xml_node> others;
  if (Is(drawing, "mc:AlternateContent")) {
    std::vector<pugi::xml_node> choice;
    std::vector<pugi::xml_node> fallback;
    CollectContents(drawing.child("mc:Choice"), choice);
    CollectContents(drawing.child("mc:Fallback"), fallback);
    // The form that the width, floating and group facts are read from; it must be the one contents
    // come from.
    primary = drawing.child("mc:Choice") ? drawing.child("mc:Choice") : drawing;
    // Choice wins when Fallback has no text boxes or equally many. With 2 against 3, contents
    // stays empty and no boxes are returned.
    if (!choice.empty() && (fallback.empty() || fallback.size() == choice.size())) {
      contents = choice;
      others = fallback;
    } else if (choice.empty() && !fallback.empty()) {
      contents = fallback;
      primary = drawing.child("mc:Fallback");
    }
  } else {
    CollectContents(drawing, contents);
  }
  parts.Floating = IsFloating(primary);
  parts.Group = IsGroup(primary) && !contents.empty();
  // Floating is already set here, so it holds for a picture without boxes too.
  if (!parts.Group && contents.size() != 1) {
    return parts;
  }
  for (size_t i = 0; i < contents.size(); ++i) {
    TTextBoxParts box;
    box.TextContent = contents[i];
    box.Contents.push_back(contents[i]);
    if (i < others.size()) {
      box.Contents.push_back(others[i]);
    }
    box.TextWidthTwips = parts.Group ? GroupItemWidth(primary, contents[i]) : TextWidth(primary);
    parts.Boxes.push_back(std::move(box));
  }
  return parts;
}

std::string AnchorXml(const pugi::xml_node& drawing, const TShapeParts& parts) {
  for (size_t i = 0; i < parts.Boxes.size(); ++i) {
    const std::string marker = parts.Group ? ItemStoryMarker(i) : std::string(kStoryMarker);
    for (pugi::xml_node content : parts.Boxes[i].Contents) {
      // The node is a handle, so this empties the caller's tree even though drawing and parts are
      // const.
      while (content.first_child()) {
        content.remove_child(content.first_child());
      }
      // A comment node's value excludes its delimiters, so 4 characters are cut from the front and
      // 3 from the end: "<!--merivo:story-->" becomes "merivo:story". NodeXml writes them back.
      content.append_child(pugi::node_comment)
          .set_value(marker.substr(4, marker.size() - 7).c_str());
    }
  }
  return NodeXml(drawing);
}

}  // namespace merivo::wordproc
