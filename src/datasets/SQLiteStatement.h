#pragma once

#include <memory>

#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

#include <merivo/framework/Export.h>

struct sqlite3_stmt;

namespace merivo {

// A prepared statement of a SQLite database: the first statement of a text.
// Finalized when destroyed.
class MERIVO_EXPORT TSQLiteStatement {
 public:
  TSQLiteStatement(sqlite3_stmt* handle, bool moreStatements);

  sqlite3_stmt* Handle() const { return FHandle.get(); }
  // Whether running the statement leaves the database unchanged.
  bool ReadOnly() const;
  // Whether another statement follows the first in the text (blanks and comments do not count).
  bool MoreStatements() const { return FMoreStatements; }
  // Binds the value to the 1-based parameter: a boolean as 1 or 0, a date as its ISO text.
  void Bind(int index, const TFieldValue& value);

 private:
  struct TFinalizer {
    void operator()(sqlite3_stmt* handle) const;
  };
  std::unique_ptr<sqlite3_stmt, TFinalizer> FHandle;
  bool FMoreStatements;
};

}  // namespace merivo
