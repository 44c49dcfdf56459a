#include "merivo/blocks/BlockScan.h"

namespace merivo {

namespace {

enum class TMarker { None, If, Then, Else, EndIf };

char32_t AsciiUpper(char32_t c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool Matches(std::u32string_view text, size_t at, const char* marker) {
  for (size_t i = 0; marker[i] != '\0'; ++i) {
    if (at + i >= text.size() || AsciiUpper(text[at + i]) != static_cast<char32_t>(marker[i]))
      return false;
  }
  return true;
}

// The marker at a "%" of the text.
TMarker MarkerAt(std::u32string_view text, size_t at) {
  if (Matches(text, at, "%IF "))
    return TMarker::If;
  if (Matches(text, at, "%THEN"))
    return TMarker::Then;
  if (Matches(text, at, "%ELSE"))
    return TMarker::Else;
  if (Matches(text, at, "%ENDIF"))
    return TMarker::EndIf;
  return TMarker::None;
}

}  // namespace

std::vector<TBlockSpan> ScanBlocks(std::u32string_view text) {
  std::vector<TBlockSpan> blocks;
  // The blocks still open, innermost last.
  std::vector<size_t> open;
  for (size_t at = text.find(U'%'); at != std::u32string_view::npos; at = text.find(U'%', at + 1)) {
    const TMarker marker = MarkerAt(text, at);
    if (marker == TMarker::None)
      continue;
    // A condition ends at its %THEN: any other marker first leaves its block without one.
    if (!open.empty() && blocks[open.back()].Then == TBlockSpan::npos && marker != TMarker::Then)
      open.pop_back();
    switch (marker) {
      case TMarker::If: {
        TBlockSpan& block = blocks.emplace_back();
        block.If = at;
        block.Parent = open.empty() ? TBlockSpan::npos : open.back();
        open.push_back(blocks.size() - 1);
        break;
      }
      case TMarker::Then:
        if (!open.empty() && blocks[open.back()].Then == TBlockSpan::npos)
          blocks[open.back()].Then = at;
        break;
      case TMarker::Else:
        if (!open.empty() && blocks[open.back()].Else == TBlockSpan::npos)
          blocks[open.back()].Else = at;
        break;
      case TMarker::EndIf:
        if (!open.empty()) {
          blocks[open.back()].EndIf = at;
          open.pop_back();
        }
        break;
      case TMarker::None:
        break;
    }
  }
  return blocks;
}

}  // namespace merivo
