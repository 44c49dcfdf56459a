#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>

namespace merivo::wordproc {

// The deepest nesting of elements a part may have.
inline constexpr int kMaxXmlDepth = 1000;

// Parses one XML part of a document. Malformed XML, any DOCTYPE (and so any entity
// declaration) and elements nested deeper than kMaxXmlDepth raise EOleException naming
// the file and the part: nothing is ever expanded or fetched. Whitespace-only text is
// kept, as Word relies on it in w:t.
void LoadXml(pugi::xml_document& doc, const std::string& bytes, const std::string& fileName,
             const std::string& partName);

// The same, parsing in the caller's buffer, which must outlive doc (no copy of a large part).
void LoadXmlInPlace(pugi::xml_document& doc, std::string& bytes, const std::string& fileName,
                    const std::string& partName);

// Where a piece of a part stands in it: the depth of its outermost element (0 for the
// part's root element) and the byte of the part at a byte of the piece, for messages.
struct TXmlPlace {
  int Depth = 0;
  std::function<size_t(size_t)> PartByte;
};

// Parses a piece of a part in the caller's buffer, as LoadXml parses a part, in the given
// encoding: its elements may be nested as deeply as kMaxXmlDepth counts from the part's
// root, and a fault is reported at its byte in the part.
void LoadXmlPiece(pugi::xml_document& doc, std::string& bytes, pugi::xml_encoding encoding,
                  const TXmlPlace& place, const std::string& fileName, const std::string& partName);

// Raises the EOleException of a part that holds a DOCTYPE, as parsing it does.
[[noreturn]] void FailDoctype(const std::string& fileName, const std::string& partName);

// Looks for a DOCTYPE at the start of a part that is not parsed here, as its bytes come
// piece by piece: a DOCTYPE can only stand before the root element, after the XML
// declaration, comments and processing instructions, so looking stops at the first other
// thing. The part's first bytes tell its encoding (UTF-8 or another that keeps ASCII as it
// is, UTF-16 or UTF-32 of either byte order, with or without a byte order mark).
class TDoctypeWatch {
 public:
  void Add(const char* data, size_t size);
  // Whether the part begins with markup leading to a DOCTYPE (a part that is no XML never
  // does).
  bool Found() const { return FState == TState::Found; }

 private:
  enum class TState : unsigned char { Start, Between, Open, Instruction, Comment, Found, Done };
  // Looks at the next character (a non-ASCII one as 0x80).
  void Take(char c);

  TState FState = TState::Start;
  std::string FStart;  // the first bytes, until the encoding is known
  int FUnit = 1;       // bytes a character takes
  bool FBigEndian = false;
  std::string FUnitBytes;  // of the character being gathered
  // What follows '<' so far; in a comment or instruction, the last two characters.
  std::string FLead;
};

// The XML of a node, written without indentation or added whitespace.
std::string NodeXml(const pugi::xml_node& node);

// A whole part: the declaration Office writes, then the root element.
std::string DocumentXml(const pugi::xml_document& doc);

}  // namespace merivo::wordproc
