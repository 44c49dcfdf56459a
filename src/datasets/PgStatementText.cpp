#include "datasets/PgStatementText.h"

#include "datasets/StatementNames.h"
#include "framework/SysUtils.h"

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
        Quoted('"', false);
      } else if (c == '-' && next == '-') {
        LineComment();
      } else if (c == '/' && next == '*') {
        BlockComment();
      } else if (c == '$' && (FPos == 0 || !IsNamePart(FSql[FPos - 1])) && DollarQuoted()) {
      } else if (c == ':' && next == ':') {
        Copy(2);
      } else if (c == ':' && IsNameStart(next)) {
        Parameter();
      } else {
        if (c == ';')
          FEnded = true;
        Copy(1);
      }
    }
    return std::move(FResult);
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
  }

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
    if (p + 1 < FSql.size() && FSql[p] == '.' && IsNameStart(FSql[p + 1])) {
      for (++p; p < FSql.size() && IsNamePart(FSql[p]) && FSql[p] != '$';)
        ++p;
    }
    const std::string name = FSql.substr(FPos + 1, p - FPos - 1);
    size_t number = 0;
    while (number < FResult.ParamNames.size() && !SameText(FResult.ParamNames[number], name))
      ++number;
    if (number == FResult.ParamNames.size())
      FResult.ParamNames.push_back(name);
    FResult.Text += "$" + std::to_string(number + 1);
    FPos = p;
  }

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
