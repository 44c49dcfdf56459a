/*
 * Checks and repairs UTF-8, and turns character positions into byte offsets. ValidUtf8 steps
 * through a text by the lengths Utf8SequenceLength accepts. CharCount and TUtf8Walker look only
 * for continuation bytes, so they rely on text that is already valid. ByteOffset walks from the
 * start on each call, while a kept walker goes on from its last position.
 */
#include <merivo/wordproc/model/Characters.h>

#include <cstdint>
#include <cstring>

namespace merivo::wordproc {

size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80)
    return 1;
  // F5 and above get 3 here and are turned away by the next test.
  size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (c >= 0xF5 || length == 0 || i + length > text.size())
    return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
      return 0;
  }
  const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
      (c == 0xF4 && c1 >= 0x90)) {
    return 0;  // overlong forms, surrogates, beyond U+10FFFF
  }
  return length;
}

std::string ValidUtf8(std::string text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
    ++i;
  if (i == text.size())
    return text;
  std::string valid = text.substr(0, i);
  while (i < text.size()) {
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a cut-off E2 82 gives two U+FFFD and a valid character right
      // after is kept.
      ++i;
    } else {
      valid.append(text, i, length);
      i += length;
    }
  }
  return valid;
}

size_t CharCount(std::string_view text) {
  // Its bytes less its continuation bytes (10xxxxxx), counted eight at a time: the flags,
  // one per byte, are summed by a multiplication into the top byte.
  size_t count = text.size();
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // The shift puts bit 6 under bit 7: E2 82 AC gives flags 0, 1, 1. The sum is at most 8, so it
    // fits the top byte.
    const uint64_t flags = (word & ~(word << 1) & 0x8080808080808080ull) >> 7;
    count -= static_cast<size_t>((flags * 0x0101010101010101ull) >> 56);
  }
  for (; i < text.size(); ++i)
    count -= (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  return count;
}

size_t ByteOffset(std::string_view text, size_t chars) {
  return TUtf8Walker(text).ByteAt(chars);
}

size_t TUtf8Walker::ByteAt(size_t chars) {
  // The walker only goes forward; a smaller offset starts again from the beginning.
  if (chars < FChars) {
    FChars = 0;
    FBytes = 0;
  }
  while (FChars < chars && FBytes < FText.size()) {
    // Eight characters of ASCII at a time.
    if (chars - FChars >= 8 && FText.size() - FBytes >= 8) {
      uint64_t word;
      std::memcpy(&word, FText.data() + FBytes, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        FBytes += 8;
        FChars += 8;
        continue;
      }
    }
    ++FBytes;
    while (FBytes < FText.size() && (static_cast<unsigned char>(FText[FBytes]) & 0xC0) == 0x80)
      ++FBytes;
    ++FChars;
  }
  return FBytes;
}

}  // namespace merivo::wordproc
