/*
 * Tells whether run properties are bold and rewrites them, taking and giving the w:rPr element as
 * XML text. A change parses the text, takes out the elements to be replaced, puts the new ones
 * where the schema wants them and prints the root with NodeXml. RunPropsWithBold finds the place
 * by looking for the two elements that precede w:b, while RunPropsWith takes elements of other
 * kinds too and compares their ranks in kRunPropsOrder.
 */
#include <merivo/wordproc/docx/RunProps.h>

#include <cstring>
#include <iterator>

#include <merivo/wordproc/docx/SafeXml.h>

namespace merivo::wordproc {

namespace {

bool IsOnValue(const char* value) {
  return std::strcmp(value, "false") != 0 && std::strcmp(value, "0") != 0 &&
         std::strcmp(value, "off") != 0;
}

// A missing element is off, one without w:val is on, and one with w:val="0" is off.
bool IsOn(const pugi::xml_node& toggle) {
  pugi::xml_attribute val = toggle.attribute("w:val");
  return toggle && (!val || IsOnValue(val.value()));
}

// Elements that the schema puts before w:b inside w:rPr.
bool ComesBeforeBold(const pugi::xml_node& node) {
  return std::strcmp(node.name(), "w:rStyle") == 0 || std::strcmp(node.name(), "w:rFonts") == 0;
}

// The children of w:rPr in the order the schema gives them.
constexpr const char* kRunPropsOrder[] = {"w:rStyle",
                                          "w:rFonts",
                                          "w:b",
                                          "w:bCs",
                                          "w:i",
                                          "w:iCs",
                                          "w:caps",
                                          "w:smallCaps",
                                          "w:strike",
                                          "w:dstrike",
                                          "w:outline",
                                          "w:shadow",
                                          "w:emboss",
                                          "w:imprint",
                                          "w:noProof",
                                          "w:snapToGrid",
                                          "w:vanish",
                                          "w:webHidden",
                                          "w:color",
                                          "w:spacing",
                                          "w:w",
                                          "w:kern",
                                          "w:position",
                                          "w:sz",
                                          "w:szCs",
                                          "w:highlight",
                                          "w:u",
                                          "w:effect",
                                          "w:bdr",
                                          "w:shd",
                                          "w:fitText",
                                          "w:vertAlign",
                                          "w:rtl",
                                          "w:cs",
                                          "w:em",
                                          "w:lang",
                                          "w:eastAsianLayout",
                                          "w:specVanish",
                                          "w:oMath",
                                          "w:rPrChange"};

// The position in the schema order: 0 for w:rStyle, 2 for w:b. A name not in the list gets 40, the
// size of the list, and so ranks behind all known ones.
size_t RankOf(const char* name) {
  for (size_t i = 0; i < std::size(kRunPropsOrder); ++i) {
    if (std::strcmp(kRunPropsOrder[i], name) == 0)
      return i;
  }
  return std::size(kRunPropsOrder);
}

}  // namespace

bool IsBold(const pugi::xml_node& runProps) {
  return IsOn(runProps.child("w:b"));
}

bool IsBold(const std::string& runPropsXml) {
  // Most run properties say nothing of bold: answer those without parsing.
  size_t at = 0;
  bool mentioned = false;
  while ((at = runPropsXml.find("<w:b", at)) != std::string::npos) {
    // The next character tells w:b from longer names: w:bCs gives 'C' and w:bdr gives 'd', and the
    // search goes on behind them. A match at the very end of the text gives '\0' and does not
    // count.
    char next = at + 4 < runPropsXml.size() ? runPropsXml[at + 4] : '\0';
    if (next == '/' || next == ' ' || next == '>') {
      mentioned = true;
      break;
    }
    at += 4;
  }
  if (!mentioned) {
    return false;
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(runPropsXml.data(), runPropsXml.size(), pugi::parse_default)) {
    return false;
  }
  return IsBold(doc.document_element());
}

std::string RunPropsWithBold(const std::string& runPropsXml, bool bold) {
  if (IsBold(runPropsXml) == bold) {
    return runPropsXml;
  }
  // Only a call with bold set gets here with an empty text, since that counts as not bold and was
  // returned above otherwise.
  if (runPropsXml.empty()) {
    return "<w:rPr><w:b/><w:bCs/></w:rPr>";
  }
  pugi::xml_document doc;
  doc.load_buffer(runPropsXml.data(), runPropsXml.size(),
                  pugi::parse_default | pugi::parse_ws_pcdata);
  pugi::xml_node props = doc.document_element();
  // A w:b with a false value has to go even when bold is being set, or the element would hold two
  // of them.
  props.remove_child("w:b");
  props.remove_child("w:bCs");
  if (bold) {
    pugi::xml_node after;
    for (pugi::xml_node child : props.children()) {
      if (ComesBeforeBold(child)) {
        after = child;
      }
    }
    // Here after is the last w:rStyle or w:rFonts. From w:rFonts, w:i the result is w:rFonts, w:b,
    // w:bCs, w:i; with neither of the two present, w:b becomes the first child.
    pugi::xml_node b = after ? props.insert_child_after("w:b", after) : props.prepend_child("w:b");
    props.insert_child_after("w:bCs", b);
  }
  return NodeXml(props);
}

std::string RunPropsWith(const std::string& runPropsXml, const std::vector<std::string>& elements) {
  if (elements.empty())
    return runPropsXml;
  pugi::xml_document doc;
  const std::string base = runPropsXml.empty() ? "<w:rPr/>" : runPropsXml;
  doc.load_buffer(base.data(), base.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  pugi::xml_node props = doc.document_element();
  for (const std::string& xml : elements) {
    pugi::xml_document element;
    element.load_buffer(xml.data(), xml.size());
    const pugi::xml_node added = element.document_element();
    // Taking out the old element first makes the given one a replacement. If the list names an
    // element twice, the later one wins.
    props.remove_child(added.name());
    const size_t rank = RankOf(added.name());
    pugi::xml_node before;
    for (pugi::xml_node child : props.children()) {
      // Whitespace text is kept as nodes with an empty name, which would rank 40 and be mistaken
      // for the place, so only elements are compared. Adding w:i (4) to w:rFonts (1) and w:sz (23)
      // stops at w:sz and inserts before it.
      if (child.type() == pugi::node_element && RankOf(child.name()) > rank) {
        before = child;
        break;
      }
    }
    // Both calls make a deep copy in the tree of props, so nothing refers to element once this
    // round ends.
    if (before)
      props.insert_copy_before(added, before);
    else
      props.append_copy(added);
  }
  return NodeXml(props);
}

}  // namespace merivo::wordproc
