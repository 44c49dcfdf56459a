/*
 * Walks the SQL once and copies it piece by piece, changing only the full stop inside a master's
 * parameter; a second function undoes that change on a reported name. Quoted parts and comments
 * are copied whole, so a colon inside them does not start a parameter.
 */
#include <merivo/datasets/SQLiteStatementText.h>

#include <merivo/datasets/StatementNames.h>

namespace merivo {

namespace {

// The position after a quoted part that starts at from with the quote close; a doubled
// closing quote stands for itself.
size_t AfterQuoted(const std::string& sql, size_t from, char close) {
  size_t p = from + 1;
  while (p < sql.size()) {
    if (sql[p] == close) {
      // A doubled ] is no escape: [a]] ends at its first ], while 'it''s' runs on past the pair.
      if (close != ']' && p + 1 < sql.size() && sql[p + 1] == close) {
        p += 2;
        continue;
      }
      return p + 1;
    }
    ++p;
  }
  // An unclosed quote takes in the rest of the text.
  return p;
}

}  // namespace

std::string SQLiteStatementText(const std::string& sql) {
  std::string text;
  text.reserve(sql.size());
  size_t p = 0;
  while (p < sql.size()) {
    const char c = sql[p];
    const char next = p + 1 < sql.size() ? sql[p + 1] : '\0';
    size_t end = p + 1;
    if (c == '\'' || c == '"' || c == '`') {
      end = AfterQuoted(sql, p, c);
    } else if (c == '[') {
      end = AfterQuoted(sql, p, ']');
    } else if (c == '-' && next == '-') {
      end = sql.find('\n', p);
      end = end == std::string::npos ? sql.size() : end;
    } else if (c == '/' && next == '*') {
      end = sql.find("*/", p + 2);
      end = end == std::string::npos ? sql.size() : end + 2;
    } else if (c == ':' && IsNameStart(next)) {
      end = p + 1;
      while (end < sql.size() && IsNamePart(sql[end]))
        ++end;
      // One full stop between two names parts the master from its field.
      if (end + 1 < sql.size() && sql[end] == '.' && IsNameStart(sql[end + 1])) {
        // For :M.ID this appends ":M" and "::", and the append after the branches adds "ID",
        // giving :M::ID. A second full stop is left alone: :A.B.C becomes :A::B.C.
        text.append(sql, p, end - p);
        text += "::";
        p = end + 1;
        end = p;
        while (end < sql.size() && IsNamePart(sql[end]))
          ++end;
      }
    }
    text.append(sql, p, end - p);
    p = end;
  }
  return text;
}

std::string MasterParameterName(const std::string& reported) {
  const size_t parts = reported.find("::");
  if (parts == std::string::npos)
    return reported;
  return reported.substr(0, parts) + "." + reported.substr(parts + 2);
}

}  // namespace merivo
