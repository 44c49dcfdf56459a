/*
 * Parses XML with pugixml, refuses what later code should not meet, and prints trees back as
 * UTF-8. The three loaders differ in who holds the buffer and how the encoding is known, and each
 * passes its result through Check. TDoctypeWatch looks for a DOCTYPE without building a tree: Add
 * takes the bytes in blocks of any size, settles the encoding from the first four and hands on one
 * character at a time to Take, whose state carries over from call to call.
 */
#include <merivo/wordproc/docx/SafeXml.h>

#include <algorithm>
#include <cstdint>
#include <sstream>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/FileError.h>

namespace merivo::wordproc {

namespace {

// By default pugixml skips a DOCTYPE silently; parse_doctype makes it a node, without which
// HoldsDoctype would find nothing. Text made only of spaces is kept through parse_ws_pcdata.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype | pugi::parse_declaration;
// Raw output adds no indentation or line breaks, which would be read back as text.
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
  for (pugi::xml_node node = doc.first_child(); node;) {
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      // When the outermost nodes stand at 0, their children stand at 1, and the first node to
      // reach kMaxXmlDepth ends the walk. Text nodes count as a level too.
      if (++depth >= kMaxXmlDepth) {
        return true;
      }
      continue;
    }
    // Climbs from a last child until some ancestor has a next sibling, giving back one level for
    // each step. Arriving at the document itself means that everything was visited.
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
  if (!result) {
    // The parser counts from the start of the buffer it was given. For a piece of a part, PartByte
    // turns that into the position in the whole part.
    const size_t offset = static_cast<size_t>(result.offset);
    FailRead(fileName, "malformed XML in " + partName + " at byte " +
                           std::to_string(place.PartByte ? place.PartByte(offset) : offset) + ": " +
                           result.description());
  }
  if (HoldsDoctype(doc)) {
    FailDoctype(fileName, partName);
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

// The parser writes into bytes and the tree points into it, so bytes must outlive doc, stay
// untouched meanwhile and not be used as XML again.
void LoadXmlInPlace(pugi::xml_document& doc, std::string& bytes, const std::string& fileName,
                    const std::string& partName) {
  Check(doc,
        doc.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto),
        fileName, partName);
}

// A piece from inside a part has no byte order mark or declaration to tell its encoding, so the
// caller names it. The buffer is used in place, as in LoadXmlInPlace.
void LoadXmlPiece(pugi::xml_document& doc, std::string& bytes, pugi::xml_encoding encoding,
                  const TXmlPlace& place, const std::string& fileName,
                  const std::string& partName) {
  Check(doc, doc.load_buffer_inplace(bytes.data(), bytes.size(), kParseOptions, encoding), fileName,
        partName, place);
}

void FailDoctype(const std::string& fileName, const std::string& partName) {
  FailRead(fileName, partName + " holds a DOCTYPE or entity declarations, which are refused");
}

void TDoctypeWatch::Add(const char* data, size_t size) {
  size_t at = 0;
  if (FState == TState::Start) {
    at = std::min(size, 4 - FStart.size());
    FStart.append(data, at);
    // Fewer than four bytes wait for the next call, while a call with size 0 goes on with what has
    // come so far.
    if (FStart.size() < 4 && size > 0) {
      return;
    }
    // Byte order marks, then "<?" or "<" as each encoding has it (the parser guesses so).
    const struct {
      const char* Bytes;
      size_t Size;
      int Unit;
      bool BigEndian;
      size_t Mark;  // bytes of the byte order mark, which are skipped
    } kinds[] = {
        {"\x00\x00\xFE\xFF", 4, 4, true, 4}, {"\xFF\xFE\x00\x00", 4, 4, false, 4},
        {"\xFE\xFF", 2, 2, true, 2},         {"\xFF\xFE", 2, 2, false, 2},
        {"\xEF\xBB\xBF", 3, 1, false, 3},    {"\x00\x00\x00<", 4, 4, true, 0},
        {"<\x00\x00\x00", 4, 4, false, 0},   {"\x00<", 2, 2, true, 0},
        {"<\x00", 2, 2, false, 0},
    };
    size_t mark = 0;
    // The first match wins, so longer patterns must stand before shorter ones they begin with: FF
    // FE 00 00 would otherwise match FF FE and be read in units of two bytes.
    for (const auto& kind : kinds) {
      if (FStart.compare(0, kind.Size, kind.Bytes, kind.Size) == 0) {
        FUnit = kind.Unit;
        FBigEndian = kind.BigEndian;
        mark = kind.Mark;
        break;
      }
    }
    // The state has to change before the calls below, which would otherwise enter this branch
    // again without end.
    FState = TState::Between;
    const std::string start = FStart.substr(std::min(mark, FStart.size()));
    for (char c : start) {
      Add(&c, 1);
    }
  }
  for (; at < size && FState != TState::Found && FState != TState::Done; ++at) {
    FUnitBytes += data[at];
    if (FUnitBytes.size() < static_cast<size_t>(FUnit)) {
      continue;
    }
    uint32_t code = 0;
    for (int i = 0; i < FUnit; ++i) {
      const unsigned char byte =
          static_cast<unsigned char>(FUnitBytes[FBigEndian ? i : FUnit - 1 - i]);
      code = (code << 8) | byte;
    }
    FUnitBytes.clear();
    Take(code < 0x80 ? static_cast<char>(code) : '\x80');
  }
}

void TDoctypeWatch::Take(char c) {
  switch (FState) {
    case TState::Between:
      if (c == '<') {
        FState = TState::Open;
        FLead.clear();
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        FState = TState::Done;
      }
      return;
    case TState::Open: {
      // FLead grows until it can be told what was opened: "!D" may still become a DOCTYPE and
      // waits, while "w" fits nothing and ends the watch.
      FLead += c;
      static const std::string kComment = "!--";
      static const std::string kDoctype = "!DOCTYPE";
      if (FLead == "?") {
        FState = TState::Instruction;
        FLead.clear();
      } else if (FLead == kComment) {
        FState = TState::Comment;
        FLead.clear();
      } else if (SameText(FLead, kDoctype)) {
        FState = TState::Found;
      } else if (kComment.compare(0, FLead.size(), FLead) != 0 &&
                 !SameText(kDoctype.substr(0, FLead.size()), FLead)) {
        FState = TState::Done;  // the root element, or what is no XML
      }
      return;
    }
    case TState::Instruction:
    case TState::Comment:
      // The end: "?>" or "-->"; FLead holds the characters before this one.
      if (c == '>' && FLead.size() >= 2 &&
          (FState == TState::Instruction ? FLead[1] == '?' : FLead[0] == '-' && FLead[1] == '-')) {
        FState = TState::Between;
      }
      // Keeps the last two characters. The opening ones were cleared and '\0' fills the gap, so
      // the dashes that open a comment cannot also close it: after "!--", the text "->" does not
      // end it but "-->" does.
      FLead = {FLead.size() >= 2 ? FLead[1] : '\0', c};
      return;
    default:
      return;
  }
}

std::string NodeXml(const pugi::xml_node& node) {
  TStringWriter writer;
  node.print(writer, "", kFormat, pugi::encoding_utf8);
  // A member is not moved out by a plain return, so std::move saves copying the text.
  return std::move(writer.Out);
}

std::string DocumentXml(const pugi::xml_document& doc) {
  TStringWriter writer;
  writer.Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  doc.document_element().print(writer, "", kFormat, pugi::encoding_utf8);
  return std::move(writer.Out);
}

}  // namespace merivo::wordproc
