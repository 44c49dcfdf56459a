#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace merivo::wordproc {

// The model's text is valid UTF-8, and positions in a story count its characters (Unicode
// code points), never bytes.

// Length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view text, size_t i);

// The text with every byte that starts no valid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string text);

// The number of characters of valid UTF-8 text: its bytes less its continuation bytes,
// counted eight at a time.
inline size_t CharCount(std::string_view text) {
  size_t count = text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // A continuation byte is 10xxxxxx: its top bit set and the next one clear. The flags,
    // one per byte, are summed by a multiplication into the top byte.
    const uint64_t flags = (word & ~(word << 1) & 0x8080808080808080ull) >> 7;
    count -= static_cast<size_t>((flags * 0x0101010101010101ull) >> 56);
  }
  for (; i < text.size(); ++i)
    count -= (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  return count;
}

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
