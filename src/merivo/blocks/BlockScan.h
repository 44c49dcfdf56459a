#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace merivo {

// Where the markers of one conditional block stand in a text, in characters from its
// start; npos for a marker the block lacks.
struct TBlockSpan {
  static constexpr size_t npos = std::u32string::npos;

  size_t If = 0;
  size_t Then = npos;
  size_t Else = npos;
  size_t EndIf = npos;
  // The block whose then- or else-part holds this one (its index); npos at the top.
  size_t Parent = npos;

  size_t ConditionStart() const { return If + 4; }
  size_t ThenEnd() const { return Then + 5; }
  size_t ElseEnd() const { return Else + 5; }
  size_t EndIfEnd() const { return EndIf + 6; }
  // Where the then-part ends: at the %ELSE, or at the %ENDIF; npos without either.
  size_t ThenPartEnd() const { return Else != npos ? Else : EndIf; }
};

// The conditional blocks of a text, in the order of their "%IF " markers (one blank after
// %IF; all markers in any letter case). Blocks nest: each %IF pairs with the first %THEN
// after it, and that block with the %ELSE and %ENDIF that follow before any marker of
// an inner block that is still open; an inner block closes before its outer one.
// A block whose condition meets another marker before its %THEN has no %THEN, but takes
// its own %ELSE and %ENDIF all the same; a second %ELSE in a block is text of its
// else-part; a marker that no block takes is text.
std::vector<TBlockSpan> ScanBlocks(std::u32string_view text);

}  // namespace merivo
