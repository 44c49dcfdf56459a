#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merivo {

// Keeps the values a run fills in as data. While the steps run, a value stands in the
// document with every character that could make or end a construct (a character of the
// tag marks, "%", and the escape character itself, letter case ignored) written as the
// run's escape character followed by a code, so that no search for a marker, a tag or a
// postfix can ever match inside it; every construct begins with such a character, so
// none begins in a value either. Where a construct could begin in the template and go on
// in the value (a tag or "%" just before it), the value begins with a start mark, an
// escape pair too, that no search gets past; where a condition reads it, it stands
// between an opening and a closing boundary, which tell the condition where the value
// begins and ends. At the end of the run every pair is put back as the character it
// stands for (marks and boundaries as nothing).
//
// The escape character is a private-use character that occurs neither in the template
// nor in its properties (the run picks the first such one of EscapeCandidates), so a
// pair is only ever one of ours; private-use characters of the template and of values
// survive unchanged. The codes are private-use characters too, which no search folds.
class TValueMarks {
 public:
  // A piece of marked text: template text as it stands, or one value between boundaries
  // as it was filled in (it may be empty); an escaped character or a start mark outside
  // boundaries is a piece of its own. Start and End are positions in the marked text,
  // counted in characters, End past the closing boundary of a value.
  struct TPiece {
    std::u32string Text;
    bool Value = false;
    size_t Start = 0;
    size_t End = 0;
  };

  // Marks nothing: values go in as they are, and reading text finds no value.
  TValueMarks() = default;
  // Marks the values of a run with these tag marks, using escape.
  TValueMarks(const std::string& prefix, const std::string& postfix, char32_t escape);

  // The private-use characters a run may take as its escape character, in order.
  static std::vector<char32_t> EscapeCandidates();

  bool Marking() const { return FEscape != 0; }
  // The escape character as UTF-8; empty when nothing is marked.
  const std::string& Escape() const { return FEscapeText; }

  // A value for running text: between boundaries, or after a start mark, its active
  // characters escaped.
  std::string Bounded(const std::string& value);
  std::string Started(const std::string& value);
  // A value that makes the whole content of what it goes into (a table cell): its
  // active characters escaped, without boundaries.
  std::string Inert(std::string value) {
    MakeInert(value);
    return value;
  }
  // Inert in place; most values hold no active character, which one look at each byte tells.
  void MakeInert(std::string& value) {
    if (!Marking())
      return;
    for (const char c : value) {
      if (FActiveByte[static_cast<unsigned char>(c)]) {
        EscapeActive(value);
        return;
      }
    }
  }
  // The characters of a value between boundaries, as Bounded writes them.
  std::u32string Bounded(std::u32string_view value);

  // The characters that Inert escapes, as UTF-8, ASCII letters in both cases; none when
  // nothing is marked. The escape character comes first: escaping it before the others
  // never meets the escape characters that escaping those writes.
  std::vector<std::string> ActiveCharacters() const;

  // The text with every pair put back: what the document shows after the run.
  std::string Plain(const std::string& marked) const;
  // Whether the text holds something of a value (an escape character).
  bool HoldsValue(std::string_view marked) const;
  // The text in pieces of template text and values.
  std::vector<TPiece> Pieces(std::u32string_view marked) const;

  // Each pair the run has written so far, as text, with what it stands for, in the order
  // in which they are to be put back one after the other.
  std::vector<std::pair<std::string, std::string>> Pairs() const;

 private:
  // The code of an active character, assigned when it is first escaped.
  char32_t CodeOf(char32_t c);
  bool IsActive(char32_t c) const;
  // Escapes the active characters of a value that may hold one.
  void EscapeActive(std::string& value);
  std::u32string Escaped(std::u32string_view value);

  char32_t FEscape = 0;
  std::string FEscapeText;
  std::string FOpenText;
  std::string FCloseText;
  std::string FStartText;
  // The active ASCII characters, both letter cases, and the first bytes of the other
  // characters that may be active; the upper case of those.
  bool FActiveByte[256] = {};
  std::u32string FWideActiveUpper;
  // The characters escaped so far; the code of the n-th is kFirstCode + n.
  std::u32string FEscaped;
  bool FBounded = false;
  bool FStarted = false;
};

}  // namespace merivo
