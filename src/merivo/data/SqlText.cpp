#include <merivo/data/SqlText.h>

namespace merivo {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A character of an unquoted name: ASCII letters, digits, "_" and every byte of a
// multi-byte character.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || u >= 0x80;
}

// The characters that, written right before a quote, make another kind of string:
// E'...' (escapes), N'...', X'...', B'...' and U&'...'.
bool IsStringPrefix(char c) {
  switch (c) {
    case 'E':
    case 'e':
    case 'N':
    case 'n':
    case 'X':
    case 'x':
    case 'B':
    case 'b':
    case '&':
      return true;
    default:
      return false;
  }
}

}  // namespace

void TSqlReader::ReadOutside(char c) {
  const char pending = FPending;
  FPending = 0;
  if (pending == '-' && c == '-') {
    FState = TState::LineComment;
    return;
  }
  if (pending == '/' && c == '*') {
    FState = TState::BlockComment;
    return;
  }
  switch (c) {
    case '\'':
      FState = IsStringPrefix(FLast) ? TState::PrefixedString : TState::String;
      break;
    case '"':
      FState = TState::QuotedName;
      break;
    case '[':
      FState = TState::Bracket;
      break;
    case '`':
      FState = TState::Backquote;
      break;
    case '$':
      FState = TState::Unsure;
      break;
    case '-':
    case '/':
      FPending = c;
      break;
    default:
      break;
  }
  FLast = c;
}

void TSqlReader::Read(std::string_view text) {
  for (const char c : text) {
    switch (FState) {
      case TState::Outside:
        ReadOutside(c);
        break;
      case TState::String:
      case TState::PrefixedString:
      case TState::QuotedName: {
        const char quote = FState == TState::QuotedName ? '"' : '\'';
        if (FPending == quote) {
          FPending = 0;
          if (c == quote)
            break;  // a doubled quote stands for itself
          FState = TState::Outside;
          FLast = quote;
          ReadOutside(c);
        } else if (c == quote) {
          FPending = quote;
        } else if (c == '\\' && FState == TState::PrefixedString) {
          // PostgreSQL reads E'...' with escapes, SQLite without.
          FState = TState::Unsure;
        }
        break;
      }
      case TState::Bracket:
      case TState::Backquote: {
        // SQLite's quoted names; PostgreSQL reads these characters as operators, so
        // only names of plain characters read alike.
        const char end = FState == TState::Bracket ? ']' : '`';
        if (c == end) {
          FState = TState::Outside;
          FLast = c;
        } else if (!IsNameChar(c) && c != ' ') {
          FState = TState::Unsure;
        }
        break;
      }
      case TState::LineComment:
        if (c == '\n') {
          FState = TState::Outside;
          FLast = c;
        }
        break;
      case TState::BlockComment:
        if (FPending == '*' && c == '/') {
          FPending = 0;
          FState = TState::Outside;
          FLast = c;
        } else if (FPending == '/' && c == '*') {
          // PostgreSQL nests comments, SQLite does not.
          FPending = 0;
          FState = TState::Unsure;
        } else {
          FPending = c == '*' || c == '/' ? c : 0;
        }
        break;
      case TState::Unsure:
        FLast = c;
        break;
    }
  }
}

TSqlPlace TSqlReader::Place() const {
  switch (FState) {
    case TState::Outside:
      return TSqlPlace::Outside;
    case TState::String:
      // A quote read last ends the string unless the next character is a quote too,
      // and a value put here as a number never starts with one.
      return FPending ? TSqlPlace::Outside : TSqlPlace::StandardString;
    case TState::PrefixedString:
    case TState::QuotedName:
      return FPending ? TSqlPlace::Outside : TSqlPlace::Other;
    default:
      return TSqlPlace::Other;
  }
}

bool TSqlReader::EndsInMinus() const {
  return (FState == TState::Outside && FPending == '-') ||
         (FState == TState::Unsure && FLast == '-');
}

bool IsSqlNumber(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && blank(text[first]))
    ++first;
  while (last > first && blank(text[last - 1]))
    --last;
  size_t i = first;
  const auto digits = [&] {
    const size_t start = i;
    while (i < last && IsDigit(text[i]))
      ++i;
    return i > start;
  };
  if (i < last && (text[i] == '+' || text[i] == '-'))
    ++i;
  bool mantissa = digits();
  if (i < last && text[i] == '.') {
    ++i;
    mantissa = digits() || mantissa;
  }
  if (!mantissa)
    return false;
  if (i < last && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < last && (text[i] == '+' || text[i] == '-'))
      ++i;
    if (!digits())
      return false;
  }
  return i == last;
}

}  // namespace merivo
