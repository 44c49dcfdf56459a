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
  // Whether another statement follows the first (blanks, comments and ";" do not count).
  bool MoreStatements = false;
};

TPgStatementText PgStatementText(const std::string& sql);

}  // namespace merivo
