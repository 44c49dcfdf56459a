#include <merivo/tags/ValueMarks.h>

#include <algorithm>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// What follows the escape character: a boundary, the start of a value without boundaries,
// or the code of an escaped character.
constexpr char32_t kOpen = 0xEE00;
constexpr char32_t kClose = 0xEE01;
constexpr char32_t kStart = 0xEE02;
constexpr char32_t kFirstCode = 0xEE03;
constexpr size_t kCodeCount = 0xF8FF - kFirstCode;

char32_t UpperChar(char32_t c) {
  const std::u32string upper = Utf8Chars(UpperCase(Utf8Char(c)));
  return upper.size() == 1 ? upper[0] : c;
}

}  // namespace

TValueMarks::TValueMarks(const std::string& prefix, const std::string& postfix, char32_t escape)
    : FEscape(escape),
      FEscapeText(Utf8Char(escape)),
      FOpenText(FEscapeText + Utf8Char(kOpen)),
      FCloseText(FEscapeText + Utf8Char(kClose)),
      FStartText(FEscapeText + Utf8Char(kStart)) {
  for (const char32_t c : Utf8Chars(prefix + postfix + "%")) {
    const char32_t upper = UpperChar(c);
    if (upper < 128) {
      // Only ASCII letters fold to ASCII letters.
      FActiveByte[upper] = true;
      if (upper >= 'A' && upper <= 'Z')
        FActiveByte[upper - 'A' + 'a'] = true;
    } else {
      FWideActiveUpper += upper;
    }
  }
  // The first byte of the escape character, or of every character beyond ASCII when the
  // marks hold such characters.
  if (FWideActiveUpper.empty()) {
    FActiveByte[static_cast<unsigned char>(FEscapeText[0])] = true;
  } else {
    for (int byte = 0xC0; byte < 0x100; ++byte)
      FActiveByte[byte] = true;
  }
}

std::vector<char32_t> TValueMarks::EscapeCandidates() {
  // Far from the ranges that symbol and icon fonts use; the last ones in plane 15.
  std::vector<char32_t> candidates;
  for (char32_t c = 0xEDC0; c < 0xEDE0; ++c)
    candidates.push_back(c);
  for (char32_t c = 0xF0000; c < 0xF0020; ++c)
    candidates.push_back(c);
  return candidates;
}

bool TValueMarks::IsActive(char32_t c) const {
  if (c < 128)
    return FActiveByte[c];
  return c == FEscape ||
         (!FWideActiveUpper.empty() && FWideActiveUpper.find(UpperChar(c)) != std::u32string::npos);
}

void TValueMarks::EscapeActive(std::string& value) {
  const std::u32string chars = Utf8Chars(value);
  if (std::any_of(chars.begin(), chars.end(), [this](char32_t c) { return IsActive(c); }))
    value = Utf8Text(Escaped(chars));
}

char32_t TValueMarks::CodeOf(char32_t c) {
  size_t index = FEscaped.find(c);
  if (index == std::u32string::npos) {
    index = FEscaped.size();
    // The marks have a few characters, each in two letter cases at most.
    if (index == kCodeCount)
      throw Exception("too many characters to keep as data");
    FEscaped += c;
  }
  return kFirstCode + static_cast<char32_t>(index);
}

std::u32string TValueMarks::Escaped(std::u32string_view value) {
  std::u32string out;
  out.reserve(value.size());
  for (const char32_t c : value) {
    if (IsActive(c)) {
      out += FEscape;
      out += CodeOf(c);
    } else {
      out += c;
    }
  }
  return out;
}

std::u32string TValueMarks::Bounded(std::u32string_view value) {
  if (!Marking())
    return std::u32string(value);
  FBounded = true;
  return std::u32string{FEscape, kOpen} + Escaped(value) + std::u32string{FEscape, kClose};
}

std::string TValueMarks::Bounded(const std::string& value) {
  if (!Marking())
    return value;
  FBounded = true;
  return FOpenText + Inert(value) + FCloseText;
}

std::string TValueMarks::Started(const std::string& value) {
  if (!Marking())
    return value;
  FStarted = true;
  return FStartText + Inert(value);
}

std::vector<std::string> TValueMarks::ActiveCharacters() const {
  std::vector<std::string> characters;
  if (!Marking())
    return characters;
  characters.push_back(FEscapeText);
  for (int c = 0; c < 128; ++c) {
    if (FActiveByte[c])
      characters.emplace_back(1, static_cast<char>(c));
  }
  for (const char32_t c : FWideActiveUpper)
    characters.push_back(Utf8Char(c));
  return characters;
}

bool TValueMarks::HoldsValue(std::string_view marked) const {
  return Marking() && marked.find(FEscapeText) != std::string_view::npos;
}

std::vector<TValueMarks::TPiece> TValueMarks::Pieces(std::u32string_view marked) const {
  std::vector<TPiece> pieces;
  auto piece = [&](bool value, size_t at) -> TPiece& {
    if (pieces.empty() || pieces.back().Value != value || value) {
      pieces.push_back(TPiece{{}, value, at, at});
    }
    return pieces.back();
  };
  for (size_t i = 0; i < marked.size();) {
    const char32_t c = marked[i];
    if (!Marking() || c != FEscape || i + 1 == marked.size()) {
      TPiece& text = piece(false, i);
      text.Text += c;
      text.End = ++i;
      continue;
    }
    const char32_t code = marked[i + 1];
    if (code == kOpen) {
      // A value runs to its closing boundary, or to the end of what was read.
      TPiece& value = piece(true, i);
      i += 2;
      while (i < marked.size() &&
             !(marked[i] == FEscape && i + 1 < marked.size() && marked[i + 1] == kClose)) {
        if (marked[i] == FEscape && i + 1 < marked.size() && marked[i + 1] >= kFirstCode &&
            marked[i + 1] - kFirstCode < FEscaped.size()) {
          value.Text += FEscaped[marked[i + 1] - kFirstCode];
          i += 2;
        } else {
          value.Text += marked[i++];
        }
      }
      i = std::min(marked.size(), i + 2);
      value.End = i;
    } else if (code == kStart) {
      // Where a value without boundaries begins: what it holds is read as text around it.
      piece(true, i).End = i + 2;
      i += 2;
    } else if (code >= kFirstCode && code - kFirstCode < FEscaped.size()) {
      // An escaped character without boundaries.
      TPiece& value = piece(true, i);
      value.Text += FEscaped[code - kFirstCode];
      i += 2;
      value.End = i;
    } else {
      TPiece& text = piece(false, i);
      text.Text += c;
      text.End = ++i;
    }
  }
  return pieces;
}

std::string TValueMarks::Plain(const std::string& marked) const {
  if (!HoldsValue(marked))
    return marked;
  std::u32string plain;
  for (const TPiece& piece : Pieces(Utf8Chars(marked)))
    plain += piece.Text;
  return Utf8Text(plain);
}

std::vector<std::pair<std::string, std::string>> TValueMarks::Pairs() const {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (FBounded) {
    pairs.emplace_back(FOpenText, "");
    pairs.emplace_back(FCloseText, "");
  }
  if (FStarted)
    pairs.emplace_back(FStartText, "");
  // The escape character's own pair comes last: what it puts back is never read again,
  // so an escape character of a value followed by a code stays as it was.
  std::pair<std::string, std::string> escapeItself;
  for (size_t i = 0; i < FEscaped.size(); ++i) {
    std::pair<std::string, std::string> pair(
        FEscapeText + Utf8Char(kFirstCode + static_cast<char32_t>(i)), Utf8Char(FEscaped[i]));
    if (FEscaped[i] == FEscape)
      escapeItself = std::move(pair);
    else
      pairs.push_back(std::move(pair));
  }
  if (!escapeItself.first.empty())
    pairs.push_back(std::move(escapeItself));
  return pairs;
}

}  // namespace merivo
