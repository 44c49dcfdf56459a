#pragma once

#include <string>

namespace merivo {

// What one template cell asks for: a field (Format empty), a field through a number
// pattern (Format the pattern), or literal text (Format "*", Name the text).
struct TTemplateCell {
  std::string Name;
  std::string Format;
};

// Reads the text of a template cell. Blanks, control characters and the end-of-cell
// mark around it are ignored. Empty: an empty literal. A star followed by more text:
// that text as a literal, at most 1000 characters. Otherwise the text before the
// first colon names a field and the text after it is its pattern; without a colon
// the whole text names a field.
TTemplateCell SplitCellText(const std::string& text);

}  // namespace merivo
