#pragma once

#include <cstddef>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace merivo::wordproc {

// The element name of a start tag.
std::string_view NameOf(std::string_view tag);

// Parses a start tag alone into xml, as an element without content: its attributes.
void ParseStartTag(pugi::xml_document& xml, std::string_view tag);

// A piece of the body of a main document part, as TBodyPieces hands it on.
struct TBodyPiece {
  // Block: elements of the body one after the other with the text before each, or the
  // text after the last. Table: children of a table of the body in the same way; the
  // first piece of a table begins with its start tag, the last ends with its end tag.
  enum class TKind : unsigned char { Block, Table };
  TKind Kind = TKind::Block;
  std::string_view Bytes;
  size_t At = 0;  // where Bytes begin in the part
  bool Opens = false;
  bool Closes = false;
  // The start tag of the table, for the pieces after its first.
  std::string_view TableTag;
  // False for what was left when the part ended inside the body.
  bool Complete = true;
};

// Cuts the text of a main document part, as it comes in, into the pieces its body is read
// in, so that a long body is never parsed whole: elements of the body, and children of a
// table of the body, each piece as few of them as make pieceSize bytes. What stands outside the
// body's content (the declaration, the root element, what stands beside the body, the body's own
// tags) is kept as the frame of the part. Only the boundaries of elements are found here (tags,
// comments, CDATA, processing instructions, declarations); whoever takes the pieces parses and
// checks them. The body and its tables are told by their namespace, WordprocessingML, as the
// root element declares it. The text is in an encoding that keeps ASCII as it is (UTF-8,
// Latin-1).
class TBodyPieces {
 public:
  using THandler = std::function<void(const TBodyPiece&)>;
  // Large enough that pieces are few, small enough that a tree of one is small.
  static constexpr size_t kPieceSize = size_t(64) << 10;
  explicit TBodyPieces(THandler handler, size_t pieceSize = kPieceSize)
      : FHandler(std::move(handler)), FPieceSize(pieceSize) {}

  // The next bytes of the part; the pieces they complete are handed on before it returns.
  void Add(const char* data, size_t size);
  // The end of the part: what is left in the body is handed on as an incomplete piece.
  void Finish();

  // The frame: the part up to the end of the body's start tag, and from its end tag on
  // (the whole part when it holds no body with content).
  const std::string& Head() const { return FHead; }
  const std::string& Tail() const { return FTail; }
  // Where the tail begins in the part.
  size_t TailAt() const { return FTailAt; }
  // The start tags of the root element and of the body, once met.
  const std::string& RootTag() const { return FRootTag; }
  const std::string& BodyTag() const { return FBodyTag; }

 private:
  enum class TMode : unsigned char { BeforeBody, Body, Table, AfterBody };

  // Finds the constructs of the buffer from FScanned on and hands on the pieces they end;
  // stops at a construct that is not whole yet unless the part has ended.
  void Scan(bool ended);
  // The end of the construct beginning with '<' at `at`, or npos when it is not whole.
  size_t ConstructEnd(size_t at) const;
  void StartTag(size_t at, size_t end);
  void EndTag(size_t at, size_t end);
  void ElementEnded(size_t end);
  void Hand(TBodyPiece::TKind kind, size_t end, bool closes, bool complete = true);
  // Keeps the bytes up to `end` in the frame, or drops the bytes handed on.
  void Settle();
  // Whether an element's name is the local name in the WordprocessingML namespace.
  bool IsWord(std::string_view name, std::string_view local) const;

  THandler FHandler;
  size_t FPieceSize;
  std::string FBuffer;
  size_t FBufferAt = 0;    // where the buffer begins in the part
  size_t FScanned = 0;     // the first byte of the buffer not scanned yet
  size_t FPieceStart = 0;  // the first byte of the buffer not handed on or kept
  size_t FRetryAt = 0;     // a construct not whole yet is scanned again at this size
  int FDepth = 0;          // elements open
  bool FRootClosed = false;
  bool FBodySeen = false;
  TMode FMode = TMode::BeforeBody;
  std::string FTableTag;
  std::string FRootTag;
  std::string FBodyTag;
  // The prefixes the root element binds to the WordprocessingML namespace ("" for the
  // default namespace).
  std::vector<std::string> FWordPrefixes;
  bool FTableOpened = false;  // a piece of the current table has been handed on
  std::string FHead;
  std::string FTail;
  size_t FTailAt = 0;
};

}  // namespace merivo::wordproc
