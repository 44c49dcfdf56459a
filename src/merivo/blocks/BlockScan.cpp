#include <merivo/blocks/BlockScan.h>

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
  // The blocks still open, innermost last, and whether each can still take its %THEN.
  std::vector<size_t> open;
  std::vector<bool> inCondition;
  for (size_t at = text.find(U'%'); at != std::u32string_view::npos; at = text.find(U'%', at + 1)) {
    const TMarker marker = MarkerAt(text, at);
    if (marker == TMarker::None)
      continue;
    // A condition ends at its %THEN: any other marker first leaves its block without one,
    // a block all the same, which takes its own %ELSE and %ENDIF.
    const bool awaitingThen = !open.empty() && inCondition[open.back()];
    if (awaitingThen && marker != TMarker::Then)
      inCondition[open.back()] = false;
    switch (marker) {
      case TMarker::If: {
        TBlockSpan& block = blocks.emplace_back();
        block.If = at;
        block.Parent = open.empty() ? TBlockSpan::npos : open.back();
        open.push_back(blocks.size() - 1);
        inCondition.push_back(true);
        break;
      }
      case TMarker::Then:
        if (awaitingThen) {
          blocks[open.back()].Then = at;
          inCondition[open.back()] = false;
        }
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
