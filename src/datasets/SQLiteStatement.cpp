#include <merivo/datasets/SQLiteStatement.h>

#include <sqlite3.h>

namespace merivo {

TSQLiteStatement::TSQLiteStatement(sqlite3_stmt* handle, bool moreStatements)
    : FHandle(handle), FMoreStatements(moreStatements) {}

bool TSQLiteStatement::ReadOnly() const {
  return sqlite3_stmt_readonly(FHandle.get()) != 0;
}

void TSQLiteStatement::TFinalizer::operator()(sqlite3_stmt* handle) const {
  sqlite3_finalize(handle);
}

}  // namespace merivo
