#pragma once

#include <string>
#include <vector>

namespace merivo {

// A query's text as PostgreSQL takes it: each named parameter :NAME (or :MASTER.FIELD,
// a field of a master's current record) replaced by $1,
// $2 ... in order of first use (a name used twice gets one number, letters compared
// without regard to case). Casts (::type), string literals ('...', E'...', $tag$...$tag$),
// quoted identifiers and comments are left as they are.
struct TPgStatementText {
  std::string Text;
  std::vector<std::string> ParamNames;
  // Every name outside literals and comments as the server reads it: a plain name in lower
  // case (also one right after a number, as in 1name), a quoted one ("...", U&"...") with
  // its quotes and escapes undone; each part of a qualified name a name of its own.
  std::vector<std::string> Names;
  // Whether another statement follows the first (blanks, comments and ";" do not count).
  bool MoreStatements = false;
};

TPgStatementText PgStatementText(const std::string& sql);

}  // namespace merivo
