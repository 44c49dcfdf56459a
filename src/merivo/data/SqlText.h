#pragma once

#include <string>
#include <string_view>

namespace merivo {

// Where a point of a query's text lies, as far as putting a value there goes.
enum class TSqlPlace {
  // Outside any literal, quoted name or comment.
  Outside,
  // Inside a standard single-quoted string, where doubling a value's quotes keeps it text.
  StandardString,
  // Inside any other literal (E'...', X'...', N'...', $$...$$), a quoted name or a
  // comment, or after text that SQL dialects read differently (brackets, backquotes,
  // "$", backslashes in prefixed strings, nested comments).
  Other,
};

// Reads a query's text piece by piece, from the left, the way both SQLite and
// PostgreSQL read it, and tells where the text read so far ends. Where the two could
// read it differently, everything after counts as TSqlPlace::Other: no value is then
// taken for string text. Paragraph ends read as the spaces they become.
class TSqlReader {
 public:
  void Read(std::string_view text);
  TSqlPlace Place() const;
  // Whether a value starting with "-" put here would make a comment of the rest.
  bool EndsInMinus() const;

 private:
  enum class TState {
    Outside,
    String,
    PrefixedString,
    QuotedName,
    Bracket,
    Backquote,
    LineComment,
    BlockComment,
    Unsure,
  };
  void ReadOutside(char c);

  TState FState = TState::Outside;
  // The character read last, when the next one may still change its meaning ("'"
  // ending a string or doubled, "-" or "/" starting a comment, "*" ending one).
  char FPending = 0;
  // The character read last outside literals (or after the reading became unsure):
  // a letter E, N, X or B or a "&" before a quote makes a prefixed string.
  char FLast = 0;
};

// Whether the text is a plain SQL number (an optional sign, digits with an optional
// decimal point, an optional exponent), with blanks or tabs around it allowed.
bool IsSqlNumber(std::string_view text);

}  // namespace merivo
