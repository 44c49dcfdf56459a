/*
 * Splits XML text that arrives in chunks into pieces that end at element boundaries, building no
 * tree of the content. Add appends to FBuffer, Scan walks it from one '<' to the next, and
 * StartTag, EndTag and ElementEnded keep the depth and the mode that decide when Hand calls the
 * handler. Settle then moves frame bytes to the head or the tail and drops what was handed on.
 * Offsets count from the start of FBuffer; adding FBufferAt turns them into positions in the part.
 * Finish must follow the last Add, since it flushes what still waits.
 */
#include <merivo/wordproc/docx/BodyPieces.h>

#include <merivo/wordproc/docx/Namespaces.h>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace merivo::wordproc {

namespace {

constexpr size_t npos = std::string::npos;

// The end of the first `what` in text at or after from, or npos.
size_t EndOf(std::string_view text, std::string_view what, size_t from) {
  const size_t at = text.find(what, from);
  return at == npos ? npos : at + what.size();
}

// The first of the characters Cs in p at or after i, or size; sixteen bytes at a time where
// the processor can.
template <char... Cs>
size_t NextOf(const char* p, size_t i, size_t size) {
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // The comparison masks of all Cs are ORed and reduced to one bit per byte, so the lowest set
    // bit marks the first match: a hit in byte 5 yields i + 5.
    const int found = _mm_movemask_epi8((... | _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Cs))));
    if (found) {
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
  }
#endif
  while (i < size && ((p[i] != Cs) && ...)) {
    ++i;
  }
  return i;
}

// The prefixes a start tag binds to the WordprocessingML namespace ("" for the default).
std::vector<std::string> WordPrefixesOf(std::string_view tag) {
  pugi::xml_document xml;
  ParseStartTag(xml, tag);
  std::vector<std::string> prefixes;
  for (pugi::xml_attribute attribute : xml.document_element().attributes()) {
    const std::string_view name = attribute.name();
    if (std::strcmp(attribute.value(), kWordNamespace) == 0 &&
        (name == "xmlns" || name.substr(0, 6) == "xmlns:")) {
      // xmlns:w yields w; plain xmlns has only five characters, and the min keeps substr inside
      // it, which yields the empty prefix.
      prefixes.emplace_back(name.substr(std::min<size_t>(name.size(), 6)));
    }
  }
  return prefixes;
}

}  // namespace

std::string_view NameOf(std::string_view tag) {
  const size_t end = tag.find_first_of(" \t\r\n/>", 1);
  return tag.substr(1, end == npos ? npos : end - 1);
}

void ParseStartTag(pugi::xml_document& xml, std::string_view tag) {
  // The final '>' is taken off and put back after a '/', so the tag parses as a complete element
  // without its end tag. load_buffer works on a copy, so element may go out of scope afterwards.
  std::string element(tag.substr(0, tag.size() - 1));
  if (!element.empty() && element.back() != '/') {
    element += '/';
  }
  element += '>';
  xml.load_buffer(element.data(), element.size(), pugi::parse_default, pugi::encoding_utf8);
}

bool TBodyPieces::IsWord(std::string_view name, std::string_view local) const {
  const size_t colon = name.find(':');
  const std::string_view prefix = colon == npos ? std::string_view() : name.substr(0, colon);
  if (name.substr(colon == npos ? 0 : colon + 1) != local) {
    return false;
  }
  for (const std::string& word : FWordPrefixes) {
    if (word == prefix) {
      return true;
    }
  }
  return false;
}

void TBodyPieces::Add(const char* data, size_t size) {
  FBuffer.append(data, size);
  if (FBufferAt + FBuffer.size() >= FRetryAt) {
    Scan(false);
  }
  Settle();
}

void TBodyPieces::Finish() {
  Scan(true);
  // What is left goes out as one piece, even if it stops in the middle of a tag.
  if (FMode == TMode::Body || FMode == TMode::Table) {
    Hand(FMode == TMode::Table ? TBodyPiece::TKind::Table : TBodyPiece::TKind::Block,
         FBuffer.size(), false, false);
  }
  // Counts an unfinished construct as scanned, so that Settle puts it in the frame when the part
  // ends outside the body.
  FScanned = FBuffer.size();
  Settle();
  if (FMode == TMode::BeforeBody) {
    FTailAt = FHead.size();
  }
}

void TBodyPieces::Scan(bool ended) {
  const char* data = FBuffer.data();
  const size_t size = FBuffer.size();
  size_t pos = FScanned;
  while (pos < size) {
    const void* found = data[pos] == '<' ? data + pos : std::memchr(data + pos, '<', size - pos);
    if (!found) {
      pos = size;
      break;
    }
    const size_t at = static_cast<const char*>(found) - data;
    const size_t end = ConstructEnd(at);
    if (end == npos) {
      // Scanned again once the buffer holds as much again of it, so that a long construct
      // arriving in many pieces is not scanned from its start each time.
      pos = at;
      // With a buffer of 160 bytes that begins at 1000 and a construct open since offset 100, the
      // next scan waits for 1000 + 160 + 60 = 1220 bytes of the part.
      FRetryAt = ended ? 0 : FBufferAt + size + (size - at);
      break;
    }
    if (data[at + 1] == '/') {
      EndTag(at, end);
    } else if (data[at + 1] != '!' && data[at + 1] != '?') {
      StartTag(at, end);
    }
    pos = end;
  }
  FScanned = pos;
}

size_t TBodyPieces::ConstructEnd(size_t at) const {
  const std::string_view text = FBuffer;
  const size_t size = text.size();
  if (at + 1 >= size) {
    return npos;
  }
  const char kind = text[at + 1];
  if (kind == '?') {
    return EndOf(text, "?>", at + 2);
  }
  if (kind == '!') {
    // Too short to tell a comment or CDATA from a declaration. Read as a declaration, a comment
    // cut after its first characters would end at the first '>' inside it.
    if (size - at < 4 || (text[at + 2] == '[' && size - at < 9)) {
      return npos;
    }
    if (text.compare(at, 4, "<!--") == 0) {
      return EndOf(text, "-->", at + 4);
    }
    if (text.compare(at, 9, "<![CDATA[") == 0) {
      return EndOf(text, "]]>", at + 9);
    }
  }
  // A tag, or a declaration (DOCTYPE) with its internal subset in brackets: quoted values
  // may hold '>'.
  const char* p = text.data();
  int brackets = 0;
  // Quoted values are jumped over whole, and a '>' inside brackets is passed by, so an entity
  // declaration in a DOCTYPE's subset does not end the DOCTYPE. An unclosed quote runs to size and
  // gives npos.
  for (size_t i = at + 1; i < size; ++i) {
    i = kind == '!' ? NextOf<'>', '"', '\'', '[', ']'>(p, i, size)
                    : NextOf<'>', '"', '\''>(p, i, size);
    if (i == size) {
      break;
    }
    const char c = p[i];
    if (c == '"') {
      i = NextOf<'"'>(p, i + 1, size);
    } else if (c == '\'') {
      i = NextOf<'\''>(p, i + 1, size);
    } else if (c == '>' && brackets <= 0) {
      return i + 1;
    } else if (c != '>') {
      brackets += c == '[' ? 1 : -1;
    }
  }
  return npos;
}

void TBodyPieces::StartTag(size_t at, size_t end) {
  const std::string_view tag = std::string_view(FBuffer).substr(at, end - at);
  const bool empty = tag[tag.size() - 2] == '/';
  ++FDepth;
  if (FDepth == 1 && FRootTag.empty() && !FRootClosed) {
    FRootTag.assign(tag);
    FWordPrefixes = WordPrefixesOf(tag);
  }
  // Open: the root, the body and the body's element (depths 1, 2 and 3). The body is the
  // first w:body of the root element, the first element of the part.
  const bool body = FMode == TMode::BeforeBody && FDepth == 2 && !FRootClosed && !FBodySeen &&
                    IsWord(NameOf(tag), "body");
  FBodySeen = FBodySeen || body;
  // An empty element opens and closes at once: an empty body leaves the mode as it is, and an
  // empty table stays within a Block piece.
  if (empty) {
    --FDepth;
    ElementEnded(end);
    return;
  }
  if (body) {
    FBodyTag.assign(tag);
    FHead.append(FBuffer, FPieceStart, end - FPieceStart);
    FPieceStart = end;
    FMode = TMode::Body;
  } else if (FMode == TMode::Body && FDepth == 3 && IsWord(NameOf(tag), "tbl")) {
    // What precedes the table goes out first, so that the table's first piece begins exactly at
    // its start tag.
    if (at > FPieceStart) {
      Hand(TBodyPiece::TKind::Block, at, false);
    }
    FMode = TMode::Table;
    FTableTag.assign(tag);
    FTableOpened = false;
  }
}

void TBodyPieces::EndTag(size_t at, size_t end) {
  // The depth still counts the element being closed, so 2 means the body itself. End tags are
  // matched by depth alone, not by name.
  if (FMode == TMode::Body && FDepth == 2) {
    if (at > FPieceStart) {
      Hand(TBodyPiece::TKind::Block, at, false);
    }
    FMode = TMode::AfterBody;
    FTailAt = FBufferAt + at;
  }
  --FDepth;
  ElementEnded(end);
}

void TBodyPieces::ElementEnded(size_t end) {
  // FDepth no longer counts the ended element: 2 means a child of the body or, in Table mode, the
  // table itself, and 3 a child of the table. Size is tested only at these ends, so no such child
  // is cut: at 65536 bytes, paragraphs of 30000 go out in threes, as 90000.
  const bool full = end - FPieceStart >= FPieceSize;
  if (FMode == TMode::Body && FDepth == 2) {
    if (full) {
      Hand(TBodyPiece::TKind::Block, end, false);
    }
  } else if (FMode == TMode::Table && FDepth == 3) {
    if (full) {
      Hand(TBodyPiece::TKind::Table, end, false);
    }
  } else if (FMode == TMode::Table && FDepth == 2) {
    Hand(TBodyPiece::TKind::Table, end, true);
    FMode = TMode::Body;
  } else if (FDepth == 0) {
    FRootClosed = true;
  }
}

void TBodyPieces::Hand(TBodyPiece::TKind kind, size_t end, bool closes, bool complete) {
  TBodyPiece piece;
  piece.Kind = kind;
  // A view into FBuffer, from which Settle erases before Add returns: a handler must copy what it
  // wants to keep.
  piece.Bytes = std::string_view(FBuffer).substr(FPieceStart, end - FPieceStart);
  piece.At = FBufferAt + FPieceStart;
  piece.Complete = complete;
  if (kind == TBodyPiece::TKind::Table) {
    piece.Opens = !FTableOpened;
    piece.Closes = closes;
    piece.TableTag = FTableTag;
    FTableOpened = true;
  }
  FPieceStart = end;
  FHandler(piece);
}

void TBodyPieces::Settle() {
  if (FMode == TMode::BeforeBody || FMode == TMode::AfterBody) {
    std::string& frame = FMode == TMode::BeforeBody ? FHead : FTail;
    frame.append(FBuffer, FPieceStart, FScanned - FPieceStart);
    FPieceStart = FScanned;
  }
  // In Body and Table mode this keeps the bytes of a piece still growing; the offsets move down by
  // the length erased.
  FBuffer.erase(0, FPieceStart);
  FBufferAt += FPieceStart;
  FScanned -= FPieceStart;
  FPieceStart = 0;
}

}  // namespace merivo::wordproc
