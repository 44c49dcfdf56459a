/*
 * Owns a compiled SQLite statement, finalizing it on destruction, and binds a field value by
 * testing which alternative it holds.
 */
#include <merivo/datasets/SQLiteStatement.h>

#include <sqlite3.h>

namespace merivo {

TSQLiteStatement::TSQLiteStatement(sqlite3_stmt* handle, bool moreStatements)
    : FHandle(handle), FMoreStatements(moreStatements) {}

bool TSQLiteStatement::ReadOnly() const {
  return sqlite3_stmt_readonly(FHandle.get()) != 0;
}

void TSQLiteStatement::Bind(int index, const TFieldValue& value) {
  sqlite3_stmt* stmt = FHandle.get();
  if (const auto* text = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else if (const auto* integer = std::get_if<int64_t>(&value)) {
    sqlite3_bind_int64(stmt, index, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    sqlite3_bind_double(stmt, index, *real);
  } else if (const auto* boolean = std::get_if<bool>(&value)) {
    sqlite3_bind_int(stmt, index, *boolean ? 1 : 0);
  } else if (std::holds_alternative<TDateTime>(value)) {
    // This text ends with the branch, before the statement is stepped, so SQLITE_TRANSIENT is
    // needed: it makes SQLite copy the bytes during the call.
    const std::string text = FieldValueText(value);
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  } else {
    // A value of none of the kinds above, such as std::monostate, becomes NULL.
    sqlite3_bind_null(stmt, index);
  }
}

void TSQLiteStatement::TFinalizer::operator()(sqlite3_stmt* handle) const {
  sqlite3_finalize(handle);
}

}  // namespace merivo
