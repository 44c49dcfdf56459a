#include <merivo/wordproc/docx/XmlText.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace merivo::wordproc {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // Lead bytes 0xC0 and 0xC1 get 0, since they could only start overlong forms; 0xF5 and above get
  // 3 here and are refused by the next test.
  size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (c >= 0xF5 || length == 0 || i + length > text.size()) {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // The lead byte alone does not settle these ranges: 0xED 0xA0 0x80 has the right shape but would
  // encode the surrogate U+D800.
  const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
      (c == 0xF4 && c1 >= 0x90)) {
    return 0;  // overlong forms, surrogates, beyond U+10FFFF
  }
  if (c == 0xEF && c1 == 0xBF && static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
    return 0;  // U+FFFE and U+FFFF, which XML does not allow
  }
  return length;
}

bool IsXmlChar(uint64_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the character reference at xml[i] ("&#65;", "&#x41;") and its code
// point; 0 when no well-formed reference stands there.
size_t CharReference(std::string_view xml, size_t i, uint64_t& code) {
  size_t at = i + 2;
  if (xml.compare(i, 2, "&#") != 0 || at >= xml.size()) {
    return 0;
  }
  const bool hex = xml[at] == 'x';
  at += hex ? 1 : 0;
  const size_t digits = at;
  code = 0;
  for (; at < xml.size(); ++at) {
    const char d = xml[at];
    const int value = d >= '0' && d <= '9'          ? d - '0'
                      : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                    : -1;
    if (value < 0) {
      break;
    }
    // The cap at 0x110000, one past the last code point, keeps a long run of digits from
    // overflowing and still leaves a value that IsXmlChar refuses.
    code = std::min<uint64_t>(code * (hex ? 16 : 10) + value, 0x110000);
  }
  // At least one digit and the closing semicolon are needed: "&#x41;" gives code 65 and length 6,
  // "&#x;" gives 0.
  return at > digits && at < xml.size() && xml[at] == ';' ? at + 1 - i : 0;
}

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsNameChar(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=';
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) {
  size_t kept = 0;  // the bytes from here to i go out as they are
  // The byte at i goes out as `with`.
  auto put = [&](size_t i, std::string_view with) {
    out.append(text.substr(kept, i - kept));
    out.append(with);
    kept = i + 1;
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '&' || c == '<' || c == '>') {
        put(i, c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
      } else if (c < 32 && c != '\t' && c != '\n') {
        put(i, "");
      }
      ++i;
      continue;
    }
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      put(i, kReplacement);
      ++i;
    } else {
      i += length;
    }
  }
  out.append(text.substr(kept));
}

namespace {

constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of each of eight bytes that is not plain (printable ASCII other than "&",
// which needs no look), and maybe of some after one that is not.
uint64_t NotPlain(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t below32 = (word - kOnes * 0x20) & ~word;
  const uint64_t ampersand = word ^ (kOnes * '&');
  const uint64_t isAmpersand = (ampersand - kOnes) & ~ampersand;
  return (word | below32 | isAmpersand) & kHighs;
}

// How many of the bytes at `at` of text are plain for certain: 32 or 8 of them in a row,
// one test for each, as most written XML is; else 0.
size_t PlainAhead(std::string_view text, size_t at) {
  const char* bytes = text.data() + at;
  if (at + 32 <= text.size() &&
      (NotPlain(bytes) | NotPlain(bytes + 8) | NotPlain(bytes + 16) | NotPlain(bytes + 24)) == 0)
    return 32;
  return at + 8 <= text.size() && NotPlain(bytes) == 0 ? 8 : 0;
}

}  // namespace

void KeepXmlChars(std::string& xml) {
  std::string clean;
  size_t copied = 0;  // xml before this is in clean (once clean is begun)
  bool changed = false;
  auto replace = [&](size_t at, size_t length, const char* with) {
    clean.append(xml, copied, at - copied);
    clean += with;
    copied = at + length;
    changed = true;
  };
  for (size_t i = 0; i < xml.size();) {
    if (const size_t plain = PlainAhead(xml, i)) {
      i += plain;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(xml[i]);
    if (c >= 0x20 && c < 0x80 && c != '&') {
      ++i;
    } else if (c < 0x20) {
      if (c != '\t' && c != '\n' && c != '\r') {
        replace(i, 1, "");
      }
      ++i;
    } else if (c == '&') {
      uint64_t code = 0;
      const size_t length = CharReference(xml, i, code);
      if (length > 0 && !IsXmlChar(code)) {
        replace(i, length, code < 0x20 ? "" : kReplacement);
      }
      i += length > 0 ? length : 1;
    } else {
      const size_t length = Utf8SequenceLength(xml, i);
      if (length == 0) {
        replace(i, 1, kReplacement);
      }
      i += length > 0 ? length : 1;
    }
  }
  if (changed) {
    clean.append(xml, copied, std::string::npos);
    xml = std::move(clean);
  }
}

std::optional<std::string> FindAttribute(std::string_view xml, std::string_view element,
                                         std::string_view attribute, bool* hasElement) {
  if (hasElement) {
    *hasElement = false;
  }
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    size_t nameEnd = at + 1;
    while (nameEnd < xml.size() && IsNameChar(xml[nameEnd])) {
      ++nameEnd;
    }
    if (xml.substr(at + 1, nameEnd - at - 1) != element) {
      continue;
    }
    if (hasElement) {
      *hasElement = true;
    }
    const size_t tagEnd = xml.find('>', nameEnd);
    std::string_view tag =
        xml.substr(nameEnd, tagEnd == std::string_view::npos ? xml.size() : tagEnd - nameEnd);
    for (size_t eq = tag.find('='); eq != std::string_view::npos; eq = tag.find('=', eq + 1)) {
      size_t nameStart = eq;
      while (nameStart > 0 && IsNameChar(tag[nameStart - 1])) {
        --nameStart;
      }
      // The whole name has to match, prefix included: looking for "val" passes over w:val="1".
      if (tag.substr(nameStart, eq - nameStart) != attribute || eq + 1 >= tag.size()) {
        continue;
      }
      const char quote = tag[eq + 1];
      const size_t close = tag.find(quote, eq + 2);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      // The value is returned as written, entity references unresolved.
      return std::string(tag.substr(eq + 2, close - eq - 2));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

TTagBalance TagBalance(std::string_view xml) {
  TTagBalance balance;
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    // Comments and CDATA sections hold no tags, whatever they hold.
    const bool comment = xml.compare(at, 4, "<!--") == 0;
    if (comment || xml.compare(at, 9, "<![CDATA[") == 0) {
      at = xml.find(comment ? "-->" : "]]>", at);
      // Without this break, npos + 1 would wrap to 0 and the scan would start over.
      if (at == std::string_view::npos) {
        break;
      }
      continue;
    }
    if (at + 1 < xml.size() && (xml[at + 1] == '?' || xml[at + 1] == '!')) {
      continue;
    }
    const bool closing = at + 1 < xml.size() && xml[at + 1] == '/';
    size_t nameStart = at + (closing ? 2 : 1);
    size_t nameEnd = nameStart;
    while (nameEnd < xml.size() && IsNameChar(xml[nameEnd])) {
      ++nameEnd;
    }
    std::string name(xml.substr(nameStart, nameEnd - nameStart));
    // The end of the tag, past quoted attribute values.
    size_t end = nameEnd;
    char quote = 0;
    while (end < xml.size() && (quote || xml[end] != '>')) {
      if (quote && xml[end] == quote) {
        quote = 0;
      } else if (!quote && (xml[end] == '"' || xml[end] == '\'')) {
        quote = xml[end];
      }
      ++end;
    }
    if (end >= xml.size()) {
      break;
    }
    if (closing) {
      // An end tag is paired only with the innermost open element. A fragment that ends r, opens
      // r, then opens and closes t leaves one r in Closes and one in Opens.
      if (!balance.Opens.empty() && balance.Opens.back() == name) {
        balance.Opens.pop_back();
      } else {
        balance.Closes.push_back(name);
      }
    } else if (xml[end - 1] != '/') {
      balance.Opens.push_back(name);
    }
    // Resuming past the tag keeps a "<" inside a quoted value from being taken for a tag.
    at = end;
  }
  return balance;
}

}  // namespace merivo::wordproc
