#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace merivo::wordproc {

// The model's text is valid UTF-8, and positions in a story count its characters (Unicode
// code points), never bytes.

// Length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t i);

// The text with every byte that starts no valid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string text);

// The number of characters of valid UTF-8 text.
size_t CharCount(std::string_view text);

// The byte index at which the character numbered chars (from 0) starts; the text's size
// when it has no more characters.
size_t ByteOffset(std::string_view text, size_t chars);

// Byte indexes of increasing character offsets of one text, found in one pass.
class TUtf8Walker {
 public:
  explicit TUtf8Walker(std::string_view text) : FText(text) {}
  size_t ByteAt(size_t chars);

 private:
  std::string_view FText;
  size_t FChars = 0;
  size_t FBytes = 0;
};

}  // namespace merivo::wordproc
