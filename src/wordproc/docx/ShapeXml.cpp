#include "wordproc/docx/ShapeXml.h"

#include <cstdlib>
#include <cstring>

#include "wordproc/docx/SafeXml.h"

namespace merivo::wordproc {

namespace {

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
      CollectContents(child, contents);
    }
  }
}

pugi::xml_node FindElement(const pugi::xml_node& node, const char* name) {
  return node.find_node([name](const pugi::xml_node& n) { return Is(n, name); });
}

int64_t AttributeOr(const pugi::xml_node& node, const char* name, int64_t fallback) {
  pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? std::atoll(attribute.value()) : fallback;
}

// A length of a VML style ("width:170pt;..."), in twips; 0 when absent.
int64_t VmlStyleTwips(const std::string& style, const std::string& property) {
  size_t at = 0;
  while ((at = style.find(property + ":", at)) != std::string::npos) {
    if (at == 0 || style[at - 1] == ';' || style[at - 1] == ' ') {
      const char* value = style.c_str() + at + property.size() + 1;
      char* end = nullptr;
      double number = std::strtod(value, &end);
      std::string unit(end, std::min<size_t>(2, std::strlen(end)));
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
  pugi::xml_node vml = node.find_node([](const pugi::xml_node& n) {
    return std::strncmp(n.name(), "v:", 2) == 0 && n.attribute("style");
  });
  return vml && std::strstr(vml.attribute("style").value(), "position:absolute") != nullptr;
}

int64_t TextWidth(const pugi::xml_node& node) {
  if (pugi::xml_node extent = FindElement(node, "wp:extent")) {
    pugi::xml_node bodyPr = FindElement(node, "wps:bodyPr");
    int64_t emu = AttributeOr(extent, "cx", 0) - AttributeOr(bodyPr, "lIns", kDefaultInsetEmu) -
                  AttributeOr(bodyPr, "rIns", kDefaultInsetEmu);
    return emu > 0 ? emu / kEmuPerTwip : 0;
  }
  if (pugi::xml_node textbox = FindElement(node, "v:textbox")) {
    int64_t width = VmlStyleTwips(textbox.parent().attribute("style").value(), "width");
    return width > 2 * kDefaultVmlInsetTwips ? width - 2 * kDefaultVmlInsetTwips : 0;
  }
  return 0;
}

}  // namespace

TShapeParts FindShapeParts(const pugi::xml_node& drawing) {
  TShapeParts parts;
  pugi::xml_node primary = drawing;
  if (Is(drawing, "mc:AlternateContent")) {
    std::vector<pugi::xml_node> choice;
    std::vector<pugi::xml_node> fallback;
    CollectContents(drawing.child("mc:Choice"), choice);
    CollectContents(drawing.child("mc:Fallback"), fallback);
    primary = drawing.child("mc:Choice") ? drawing.child("mc:Choice") : drawing;
    if (choice.size() == 1 && fallback.size() <= 1) {
      parts.TextContent = choice[0];
      parts.Contents = choice;
      parts.Contents.insert(parts.Contents.end(), fallback.begin(), fallback.end());
    } else if (choice.empty() && fallback.size() == 1) {
      parts.TextContent = fallback[0];
      parts.Contents = fallback;
      primary = drawing.child("mc:Fallback");
    }
  } else {
    std::vector<pugi::xml_node> contents;
    CollectContents(drawing, contents);
    if (contents.size() == 1) {
      parts.TextContent = contents[0];
      parts.Contents = contents;
    }
  }
  parts.Floating = IsFloating(primary);
  if (parts.TextContent) {
    parts.TextWidthTwips = TextWidth(primary);
  }
  return parts;
}

std::string AnchorXml(const pugi::xml_node& drawing, const TShapeParts& parts) {
  const std::string marker(kStoryMarker);
  for (pugi::xml_node content : parts.Contents) {
    while (content.first_child()) {
      content.remove_child(content.first_child());
    }
    content.append_child(pugi::node_comment).set_value(marker.substr(4, marker.size() - 7).c_str());
  }
  return NodeXml(drawing);
}

}  // namespace merivo::wordproc
