/*
 * Answers whether a run's w:rPr turns bold on, rewrites the element when that has to change, and
 * escapes text for XML. The test on a string scans for w:b first and parses only when the scan
 * finds one, then hands the root element to the test on a node. RunPropsWithBold relies on that
 * test to return its input untouched when nothing changes.
 */
#include "wordproc/docx/RunProps.h"

#include <cstring>

#include "wordproc/docx/SafeXml.h"

namespace merivo::wordproc {

namespace {

bool IsOnValue(const char* value) {
  return std::strcmp(value, "false") != 0 && std::strcmp(value, "0") != 0 &&
         std::strcmp(value, "off") != 0;
}

// A missing element is off and one without w:val is on, so <w:b/> is bold and <w:b w:val="0"/> is
// not.
bool IsOn(const pugi::xml_node& toggle) {
  pugi::xml_attribute val = toggle.attribute("w:val");
  return toggle && (!val || IsOnValue(val.value()));
}

// Elements that the schema puts before w:b inside w:rPr.
bool ComesBeforeBold(const pugi::xml_node& node) {
  return std::strcmp(node.name(), "w:rStyle") == 0 || std::strcmp(node.name(), "w:rFonts") == 0;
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
    // The character after the name tells w:b from longer names: in <w:bCs/> it is 'C', so the
    // search goes on.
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
  // Only bold == true gets here with an empty string, as empty properties already count as not
  // bold.
  if (runPropsXml.empty()) {
    return "<w:rPr><w:b/><w:bCs/></w:rPr>";
  }
  pugi::xml_document doc;
  doc.load_buffer(runPropsXml.data(), runPropsXml.size(),
                  pugi::parse_default | pugi::parse_ws_pcdata);
  pugi::xml_node props = doc.document_element();
  // A w:b with a false value may be present even when bold is wanted, so the old pair goes before
  // a new one is added.
  props.remove_child("w:b");
  props.remove_child("w:bCs");
  if (bold) {
    // Ends as the last element that must precede w:b: w:rFonts, w:i becomes w:rFonts, w:b, w:bCs,
    // w:i.
    pugi::xml_node after;
    for (pugi::xml_node child : props.children()) {
      if (ComesBeforeBold(child)) {
        after = child;
      }
    }
    pugi::xml_node b = after ? props.insert_child_after("w:b", after) : props.prepend_child("w:b");
    props.insert_child_after("w:bCs", b);
  }
  return NodeXml(props);
}

// Copies whole stretches between special characters: for a<b it appends a, then the entity, then b
// after the loop.
void AppendEscaped(std::string& out, const std::string& text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    out.append(text, start, i - start);
    out += entity;
    start = i + 1;
  }
  out.append(text, start, std::string::npos);
}

}  // namespace merivo::wordproc
