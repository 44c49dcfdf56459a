/*
 * Trims, case-maps, counts, cuts and compares UTF-8 text held in std::string. The functions that
 * walk characters step through DecodeAt, which takes at least one byte and never reads past the
 * end, so malformed input can neither stall nor overrun a loop. UpperCase and LowerCase share
 * MapString, which sends characters beyond ASCII through MapCase and Encode. SameText turns to the
 * same folding once it meets a byte of 0x80 or more. The one piece of shared state is the locale,
 * created on first use.
 */
#include <merivo/framework/SysUtils.h>

#include <locale.h>
#include <wctype.h>

namespace merivo {

namespace {

// Decodes the UTF-8 character at s[i]; sets len to its byte length. A stray or
// truncated byte decodes as itself with length 1.
char32_t DecodeAt(const std::string& s, size_t i, size_t& len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = b0;
  if (b0 >= 0xC0 && b0 < 0xE0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 < 0xF0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 < 0xF8) {
    extra = 3;
    cp = b0 & 0x07;
  }
  // No continuation bytes are due after ASCII, a lone 0x80 to 0xBF or 0xF8 and above; otherwise
  // the last one due, at i + extra, must lie inside the text.
  if (extra == 0 || i + extra >= s.size()) {
    len = 1;
    return b0;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the first byte is given up, so decoding resumes at the very next one: C3 41 yields
      // 0xC3 and then 'A'.
      len = 1;
      return b0;
    }
    // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives U+00E9.
    cp = (cp << 6) | (b & 0x3F);
  }
  len = static_cast<size_t>(extra) + 1;
  return cp;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t EncodedLength(char32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// The scripts whose letters are case-mapped: Latin (with its extensions), Greek, Cyrillic.
bool IsMappedScript(char32_t cp) {
  return cp < 0x250 || (cp >= 0x370 && cp < 0x530) || (cp >= 0x1E00 && cp < 0x2000);
}

// Built once and kept for the life of the process, so that mapping does not depend on the locale
// the program has set. It is null when the system cannot supply C.UTF-8; MapCase then changes
// ASCII letters only.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t MapCase(char32_t cp, bool upper) {
  if (cp < 0x80) {
    if (upper && cp >= 'a' && cp <= 'z')
      return cp - 32;
    if (!upper && cp >= 'A' && cp <= 'Z')
      return cp + 32;
    return cp;
  }
  const locale_t locale = UnicodeLocale();
  if (!IsMappedScript(cp) || locale == static_cast<locale_t>(0))
    return cp;
  const auto mapped = static_cast<char32_t>(upper ? towupper_l(static_cast<wint_t>(cp), locale)
                                                  : towlower_l(static_cast<wint_t>(cp), locale));
  return EncodedLength(mapped) == EncodedLength(cp) ? mapped : cp;
}

// The mapping keeps every character's length, so the text is copied and only the letters
// that change are written over; ASCII letters without decoding.
std::string MapString(const std::string& s, bool upper) {
  std::string out = s;
  const char from = upper ? 'a' : 'A';
  const char to = upper ? 'z' : 'Z';
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if ((static_cast<unsigned char>(c) & 0x80) == 0) {
      if (c >= from && c <= to)
        out[i] = static_cast<char>(c ^ 0x20);
      ++i;
      continue;
    }
    size_t len = 1;
    const char32_t cp = DecodeAt(s, i, len);
    // A length of 1 here means a stray byte; it stays untouched, since mapping 0xE9 as a letter
    // would put two bytes in place of one.
    if (len > 1) {
      const char32_t mapped = MapCase(cp, upper);
      if (mapped != cp) {
        std::string encoded;
        Encode(mapped, encoded);
        out.replace(i, len, encoded);
      }
    }
    i += len;
  }
  return out;
}

size_t CharLengthAt(const std::string& s, size_t i) {
  size_t len = 1;
  DecodeAt(s, i, len);
  return len;
}

}  // namespace

std::string Trim(const std::string& s) {
  size_t first = 0;
  // Without the unsigned cast, bytes of multi-byte characters could count as negative and be
  // trimmed as blanks.
  while (first < s.size() && static_cast<unsigned char>(s[first]) <= 32)
    ++first;
  size_t last = s.size();
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= 32)
    --last;
  return s.substr(first, last - first);
}

std::string UpperCase(const std::string& s) {
  return MapString(s, true);
}

std::string LowerCase(const std::string& s) {
  return MapString(s, false);
}

size_t Utf8Length(const std::string& s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += CharLengthAt(s, i))
    ++count;
  return count;
}

std::string Utf8Char(char32_t codePoint) {
  std::string out;
  Encode(codePoint, out);
  return out;
}

std::string Utf8Left(const std::string& s, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < s.size(); ++n)
    i += CharLengthAt(s, i);
  return s.substr(0, i);
}

std::u32string Utf8Chars(const std::string& s) {
  std::u32string chars;
  chars.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len = 1;
    chars += DecodeAt(s, i, len);
    i += len;
  }
  return chars;
}

std::string Utf8Text(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars)
    Encode(c, out);
  return out;
}

// ASCII letters are compared folded as they go; the general folding, which keeps every
// character's length and never makes an ASCII letter of another, only where either
// text holds more than ASCII.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80)
      return UpperCase(a) == UpperCase(b);
    if (x != y && (x | 0x20) != (y | 0x20))
      return false;
    // Setting bit 0x20 folds ASCII letters, but it also makes '[' (0x5B) and '{' (0x7B) equal, so
    // a differing pair must prove to be a letter as well.
    if (x != y && ((x | 0x20) < 'a' || (x | 0x20) > 'z'))
      return false;
  }
  return true;
}

}  // namespace merivo
