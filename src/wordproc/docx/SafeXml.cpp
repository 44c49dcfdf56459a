/*
 * Loads XML parts with pugixml and writes nodes back as UTF-8 text. The three loaders differ in
 * who owns the buffer and where the XML stands in its part, but each passes its result through
 * Check, which raises an error instead of returning a document that breaks the rules. Callers
 * therefore need no result to test.
 */
#include "wordproc/docx/SafeXml.h"

#include <sstream>

#include "wordproc/docx/FileError.h"

namespace merivo::wordproc {

namespace {

// pugixml skips a DOCTYPE unless parse_doctype is set; with it the DOCTYPE becomes a node that
// HoldsDoctype can find.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype | pugi::parse_declaration;
constexpr unsigned kFormat = pugi::format_raw | pugi::format_no_declaration;

struct TStringWriter : pugi::xml_writer {
  std::string Out;
  void write(const void* data, size_t size) override {
    Out.append(static_cast<const char*>(data), size);
  }
};

bool HoldsDoctype(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_doctype) {
      return true;
    }
  }
  return false;
}

// Walks the parsed tree without recursion: whatever reads the part later (and the
// library's own removal of nodes) recurses, so a part nested deeper than any real
// document is refused here. The outermost nodes stand at depth.
bool NestedTooDeeply(const pugi::xml_document& doc, int depth) {
  // depth follows node down and up. From depth 0, a node 999 levels below the root passes and one
  // at 1000 is refused; text nodes count as a level too. Climbing back to doc ends the walk.
  for (pugi::xml_node node = doc.first_child(); node;) {
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      if (++depth >= kMaxXmlDepth) {
        return true;
      }
      continue;
    }
    while (node != doc && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    node = node == doc ? pugi::xml_node() : node.next_sibling();
  }
  return false;
}

void Check(const pugi::xml_document& doc, const pugi::xml_parse_result& result,
           const std::string& fileName, const std::string& partName, const TXmlPlace& place = {}) {
  // The parse result comes first, since a failed parse can leave a partial tree. PartByte, when
  // given, turns the offset in a piece into one in the whole part.
  if (!result) {
    const size_t offset = static_cast<size_t>(result.offset);
    FailRead(fileName, "malformed XML in " + partName + " at byte " +
                           std::to_string(place.PartByte ? place.PartByte(offset) : offset) + ": " +
                           result.description());
  }
  if (HoldsDoctype(doc)) {
    FailRead(fileName, partName + " holds a DOCTYPE or entity declarations, which are refused");
  }
  if (NestedTooDeeply(doc, place.Depth)) {
    FailRead(fileName, "the elements of " + partName + " are nested too deeply (more than " +
                           std::to_string(kMaxXmlDepth) + " levels)");
  }
  if (!doc.document_element()) {
    FailRead(fileName, "malformed XML in " + partName + ": no root element");
  }
}

}  // namespace

// A DOCTYPE (with its entity declarations) can only stand before the root element,
// where the parser reports it as a node of the document.
void LoadXml(pugi::xml_document& doc, const std::string& bytes, const std::string& fileName,
             const std::string& partName) {
  Check(doc, doc.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto),
        fileName, partName);
}

// The parser writes into bytes and the nodes point into it, so afterwards the string no longer
// holds the XML as it was.
void LoadXmlInPlace(pugi::xml_document& doc, std::string& bytes, const std::string& fileName,
                    const std::string& partName) {
  Check(doc,
        doc.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto),
        fileName, partName);
}

// The encoding is passed in because detection looks at the start of the buffer, and a piece from
// the middle of a part has no byte order mark or declaration there.
void LoadXmlPiece(pugi::xml_document& doc, std::string& bytes, pugi::xml_encoding encoding,
                  const TXmlPlace& place, const std::string& fileName,
                  const std::string& partName) {
  Check(doc, doc.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions, encoding), fileName,
        partName, place);
}

std::string NodeXml(const pugi::xml_node& node) {
  TStringWriter writer;
  node.print(writer, "", kFormat, pugi::encoding_utf8);
  // Out is a member, not a local variable, so without the move it would be copied on return.
  return std::move(writer.Out);
}

// Only the root element is printed, so a parsed declaration is not written twice, and comments
// outside the root are left out.
std::string DocumentXml(const pugi::xml_document& doc) {
  TStringWriter writer;
  writer.Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  doc.document_element().print(writer, "", kFormat, pugi::encoding_utf8);
  return std::move(writer.Out);
}

}  // namespace merivo::wordproc
