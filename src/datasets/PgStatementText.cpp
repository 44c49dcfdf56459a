/*
 * Rewrites the named parameters of a query to $1, $2 ... in one pass from left to right,
 * collecting the names the text uses on the way. The scan loop picks a handler by the current
 * character and the next; the handler copies or replaces a whole token and moves the shared
 * position past it. So nothing inside a literal or comment is taken for a parameter, a name or the
 * end of a statement. A literal or comment left unclosed runs to the end of the text.
 */
#include <merivo/datasets/PgStatementText.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <merivo/datasets/StatementNames.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// Reads the text, copying it to the result and numbering the parameters.
class TScanner {
 public:
  explicit TScanner(const std::string& sql) : FSql(sql) {}

  TPgStatementText Run() {
    while (FPos < FSql.size()) {
      const char c = FSql[FPos];
      const char next = FPos + 1 < FSql.size() ? FSql[FPos + 1] : '\0';
      // Tested only where a token starts, so in "select 1; -- x" the comment does not count, while
      // in "select 1; select 2" the second s sets the flag.
      if (FEnded && !IsBlank(c) && c != ';' && !(c == '-' && next == '-') &&
          !(c == '/' && next == '*')) {
        FResult.MoreStatements = true;
      }
      if (c == '\'') {
        // An E'...' string takes backslash escapes.
        const bool escapes = FPos > 0 && (FSql[FPos - 1] == 'E' || FSql[FPos - 1] == 'e') &&
                             (FPos < 2 || !IsNamePart(FSql[FPos - 2]));
        Quoted('\'', escapes);
      } else if (c == '"') {
        QuotedName();
      } else if (c == '-' && next == '-') {
        LineComment();
      } else if (c == '/' && next == '*') {
        BlockComment();
      } else if (c == '$' && (FPos == 0 || !IsNamePart(FSql[FPos - 1])) && DollarQuoted()) {
      } else if (c == ':' && next == ':') {
        // Both colons go at once; copying one would leave ":int" of "::int" to be read as a
        // parameter.
        Copy(2);
      } else if (c == ':' && IsNameStart(next)) {
        Parameter();
      } else if (IsNamePart(c) && (FPos == 0 || !IsNamePart(FSql[FPos - 1]))) {
        Word();
      } else {
        if (c == ';')
          FEnded = true;
        Copy(1);
      }
    }
    // Moves the result out, so a scanner is good for one run.
    return std::move(FResult);
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
  }

  // The count is cut to what is left, as a caller's end may lie past the text: Quoted steps two
  // characters even when a backslash is the last one.
  void Copy(size_t count) {
    count = std::min(count, FSql.size() - FPos);
    FResult.Text.append(FSql, FPos, count);
    FPos += count;
  }

  void Quoted(char quote, bool escapes) {
    size_t p = FPos + 1;
    while (p < FSql.size()) {
      if (escapes && FSql[p] == '\\') {
        p += 2;
      } else if (FSql[p] == quote) {
        // A doubled quote stands for one quote and does not close the literal: 'it''s' is a single
        // token.
        if (p + 1 < FSql.size() && FSql[p + 1] == quote) {
          p += 2;
        } else {
          ++p;
          break;
        }
      } else {
        ++p;
      }
    }
    Copy(p - FPos);
  }

  // A run of name characters: a name, a keyword or a number, perhaps with a name right
  // after it (older servers read 1name as 1 and name).
  void Word() {
    size_t p = FPos;
    while (p < FSql.size() && IsNamePart(FSql[p]))
      ++p;
    std::string word = FSql.substr(FPos, p - FPos);
    Copy(p - FPos);
    // Leading digits are dropped, so 1name gives "name"; a plain number gives no name at all.
    const size_t start = word.find_first_not_of("0123456789");
    if (start == std::string::npos || !IsNameStart(word[start]))
      return;
    word.erase(0, start);
    for (char& ch : word) {
      if (ch >= 'A' && ch <= 'Z')
        ch = static_cast<char>(ch - 'A' + 'a');
    }
    FResult.Names.push_back(std::move(word));
  }

  // "..." with "" for a quote; after U& its escapes (\XXXX, \+XXXXXX, or with the escape
  // character a following UESCAPE 'c' names) stand for the characters they give.
  void QuotedName() {
    // The U and the & were copied by earlier steps, so the prefix is found by looking back. The
    // character before the U must not belong to a name.
    const bool unicode = FPos >= 2 && FSql[FPos - 1] == '&' &&
                         (FSql[FPos - 2] == 'U' || FSql[FPos - 2] == 'u') &&
                         (FPos < 3 || !IsNamePart(FSql[FPos - 3]));
    const size_t open = FPos;
    Quoted('"', false);
    std::string name = FSql.substr(open + 1, FPos - open - 1);
    if (!name.empty() && name.back() == '"')
      name.pop_back();
    // Searching on from q + 1 steps over the quote that was kept, so four quotes in a row become
    // two, not one.
    for (size_t q = name.find("\"\""); q != std::string::npos; q = name.find("\"\"", q + 1))
      name.erase(q, 1);
    FResult.Names.push_back(unicode ? UnicodeEscaped(name, EscapeAfter(FPos)) : name);
  }

  // The escape character a UESCAPE 'c' clause at or after pos gives; a backslash without one.
  char EscapeAfter(size_t pos) const {
    auto skipBlanks = [&] {
      while (pos < FSql.size() && IsBlank(FSql[pos]))
        ++pos;
    };
    skipBlanks();
    // Copy keeps pos within the text, so this subtraction cannot wrap around.
    if (FSql.size() - pos < 7 || !SameText(FSql.substr(pos, 7), "UESCAPE"))
      return '\\';
    pos += 7;
    skipBlanks();
    if (pos + 2 < FSql.size() && FSql[pos] == '\'' && FSql[pos + 2] == '\'')
      return FSql[pos + 1];
    return '\\';
  }

  // With a backslash as escape, \0061 and \+000061 both give "a", and a doubled escape character
  // gives one.
  static std::string UnicodeEscaped(const std::string& text, char escape) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != escape || i + 1 >= text.size()) {
        result += text[i];
      } else if (text[i + 1] == escape) {
        result += escape;
        ++i;
      } else {
        const bool plus = text[i + 1] == '+';
        const size_t from = i + (plus ? 2 : 1);
        const size_t digits = plus ? 6 : 4;
        uint32_t code = 0;
        const char* end = text.data() + std::min(text.size(), from + digits);
        // Every digit must be hexadecimal: from_chars has to stop exactly at end. Otherwise the
        // escape character is kept as ordinary text.
        if (from + digits <= text.size() &&
            std::from_chars(text.data() + from, end, code, 16).ptr == end) {
          result += Utf8Char(static_cast<char32_t>(code));
          // Stops on the last digit, as the loop adds one: for \0061 at 0, from is 1 and i becomes
          // 4.
          i = from + digits - 1;
        } else {
          result += text[i];
        }
      }
    }
    return result;
  }

  void LineComment() {
    const size_t end = FSql.find('\n', FPos);
    Copy(end == std::string::npos ? FSql.size() - FPos : end - FPos);
  }

  void BlockComment() {
    // Block comments nest.
    size_t p = FPos + 2;
    for (int depth = 1; p < FSql.size() && depth > 0;) {
      if (FSql.compare(p, 2, "/*") == 0) {
        ++depth;
        p += 2;
      } else if (FSql.compare(p, 2, "*/") == 0) {
        --depth;
        p += 2;
      } else {
        ++p;
      }
    }
    Copy(p - FPos);
  }

  // $tag$ ... $tag$ (the tag may be empty); false when the $ opens none, as in $1.
  bool DollarQuoted() {
    size_t p = FPos + 1;
    if (p < FSql.size() && IsNameStart(FSql[p])) {
      while (p < FSql.size() && IsNamePart(FSql[p]) && FSql[p] != '$')
        ++p;
    }
    if (p >= FSql.size() || FSql[p] != '$')
      return false;
    // The tag includes both its $ signs, so in $a$x$a$ the closing "$a$" is searched for from the
    // x on.
    const std::string tag = FSql.substr(FPos, p + 1 - FPos);
    const size_t close = FSql.find(tag, p + 1);
    Copy(close == std::string::npos ? FSql.size() - FPos : close + tag.size() - FPos);
    return true;
  }

  // :NAME, or :MASTER.FIELD for a field of a master's current record.
  void Parameter() {
    size_t p = FPos + 1;
    while (p < FSql.size() && IsNamePart(FSql[p]) && FSql[p] != '$')
      ++p;
    // The full stop belongs to the parameter only when a name follows it; in ":id." it stays in
    // the text.
    if (p + 1 < FSql.size() && FSql[p] == '.' && IsNameStart(FSql[p + 1])) {
      for (++p; p < FSql.size() && IsNamePart(FSql[p]) && FSql[p] != '$';)
        ++p;
    }
    const std::string name = FSql.substr(FPos + 1, p - FPos - 1);
    // A name seen before keeps its number: ":a + :b + :A" becomes "$1 + $2 + $1", with the
    // parameters a and b.
    size_t number = 0;
    while (number < FResult.ParamNames.size() && !SameText(FResult.ParamNames[number], name))
      ++number;
    if (number == FResult.ParamNames.size())
      FResult.ParamNames.push_back(name);
    FResult.Text += "$" + std::to_string(number + 1);
    FPos = p;
  }

  // A reference, so the caller's string must outlive the scanner.
  const std::string& FSql;
  size_t FPos = 0;
  bool FEnded = false;
  TPgStatementText FResult;
};

}  // namespace

TPgStatementText PgStatementText(const std::string& sql) {
  return TScanner(sql).Run();
}

}  // namespace merivo
