#pragma once

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

#include <merivo/framework/Export.h>

namespace merivo {

// The general exception class: every failure of the system's own carries a message.
class MERIVO_EXPORT Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Removes leading and trailing characters whose code is 32 or less.
MERIVO_EXPORT std::string Trim(const std::string& s);

// Upper case of UTF-8 text: ASCII, Latin-1, Latin Extended, Greek and Cyrillic letters
// by their simple case mapping; a letter whose mapping would change the byte length
// stays as it is, so the result always has the byte length of the input.
MERIVO_EXPORT std::string UpperCase(const std::string& s);

// Lower case with the same rules as UpperCase.
MERIVO_EXPORT std::string LowerCase(const std::string& s);

// Number of UTF-8 characters in s (a stray byte counts as one character).
MERIVO_EXPORT size_t Utf8Length(const std::string& s);

// The UTF-8 form of a code point.
MERIVO_EXPORT std::string Utf8Char(char32_t codePoint);

// The first count UTF-8 characters of s; never cuts a multi-byte character.
MERIVO_EXPORT std::string Utf8Left(const std::string& s, size_t count);

// The code points of UTF-8 text, one per character as Utf8Length counts them (a stray
// byte is its own value), and back.
MERIVO_EXPORT std::u32string Utf8Chars(const std::string& s);
MERIVO_EXPORT std::string Utf8Text(std::u32string_view chars);

// Compares without regard to letter case (UpperCase folding).
MERIVO_EXPORT bool SameText(const std::string& a, const std::string& b);

// Reads the whole text as a number (blanks around it and a leading "+" allowed);
// false when it is not one.
template <class T>
bool TryParseNumber(const std::string& text, T& out) {
  const std::string t = Trim(text);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (first != last && *first == '+')
    ++first;
  if (first == last)
    return false;
  const auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

}  // namespace merivo
