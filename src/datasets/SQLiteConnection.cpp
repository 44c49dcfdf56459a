#include "datasets/SQLiteConnection.h"

#include <sqlite3.h>

#include "framework/TypInfo.h"

namespace merivo {

namespace {

std::string WithQuery(const std::string& message, const std::string& sql) {
  return message + " (query: " + sql + ")";
}

// Whether a statement follows in text: anything that prepares to a statement, or
// fails to prepare, counts; blanks, comments and lone semicolons do not.
bool StatementFollows(sqlite3* db, const char* text) {
  while (*text != '\0') {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text, -1, &stmt, &tail);
    if (rc != SQLITE_OK || stmt) {
      sqlite3_finalize(stmt);
      return true;
    }
    if (tail == text)
      break;
    text = tail;
  }
  return false;
}

}  // namespace

TSQLiteConnection::TSQLiteConnection(TComponent* owner) : TComponent(owner) {}

TSQLiteConnection::~TSQLiteConnection() {
  // Queries look at the removal of their connection by class.
  BeginDestroy();
}

void TSQLiteConnection::TCloser::operator()(sqlite3* handle) const {
  sqlite3_close_v2(handle);
}

void TSQLiteConnection::CheckDisconnected(const std::string& property) const {
  if (Connected()) {
    throw Exception((Name().empty() ? ClassName() : Name()) + ": Cannot change " + property +
                    " while connected");
  }
}

void TSQLiteConnection::SetDatabaseName(const std::string& value) {
  if (value == FDatabaseName)
    return;
  CheckDisconnected("DatabaseName");
  FDatabaseName = value;
}

void TSQLiteConnection::SetReadOnly(bool value) {
  if (value == FReadOnly)
    return;
  CheckDisconnected("ReadOnly");
  FReadOnly = value;
}

void TSQLiteConnection::Open() {
  if (Connected())
    return;
  if (FDatabaseName.empty()) {
    throw Exception((Name().empty() ? ClassName() : Name()) + ": No database file name is set");
  }
  const int flags = FReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(FDatabaseName.c_str(), &db, flags, nullptr);
  std::unique_ptr<sqlite3, TCloser> handle(db);
  auto fail = [&](int code) {
    throw Exception("Cannot open database " + FDatabaseName + ": " +
                    (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
  };
  if (rc != SQLITE_OK)
    fail(rc);
  // SQLite reads the file lazily; reading the schema now tells a file that is not a
  // database at once.
  const int check =
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (check != SQLITE_OK)
    fail(check);
  FHandle = std::move(handle);
}

void TSQLiteConnection::Close() {
  FHandle.reset();
}

void TSQLiteConnection::ExecSQL(const std::string& sql) {
  Open();
  char* message = nullptr;
  if (sqlite3_exec(FHandle.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(FHandle.get());
    sqlite3_free(message);
    throw Exception(WithQuery(text, sql));
  }
}

TSQLiteStatement TSQLiteConnection::Prepare(const std::string& sql) {
  Open();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(FHandle.get(), sql.c_str(), -1, &stmt, &tail) != SQLITE_OK) {
    throw Exception(WithQuery(sqlite3_errmsg(FHandle.get()), sql));
  }
  if (!stmt)
    throw Exception(WithQuery("The query is empty", sql));
  const bool more = StatementFollows(FHandle.get(), tail);
  return TSQLiteStatement(stmt, more);
}

void TSQLiteConnection::DefineProperties(TPropertyList& props) {
  TComponent::DefineProperties(props);
  props.AddString(
      "DatabaseName", [this] { return FDatabaseName; },
      [this](const std::string& v) { SetDatabaseName(v); });
  props.AddBoolean(
      "ReadOnly", [this] { return FReadOnly; }, [this](bool v) { SetReadOnly(v); });
}

}  // namespace merivo
