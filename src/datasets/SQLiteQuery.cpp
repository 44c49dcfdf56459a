/*
 * Runs one SQL statement on a SQLite connection and turns its rows into typed records. Preparing
 * rewrites the text, compiles it through the connection, refuses what a dataset cannot use and
 * hands back the parameter names in SQLite's numbering; the statement is then kept for later runs.
 * Executing binds the values in that same order, reads the rows in one pass and settles the
 * remaining column types at the end. It uses the kept statement without a check, so a successful
 * prepare must come first.
 */
#include <merivo/datasets/SQLiteQuery.h>

#include <sqlite3.h>

#include <merivo/datasets/QueryMessages.h>
#include <merivo/datasets/SQLiteColumns.h>
#include <merivo/datasets/SQLiteStatementText.h>

namespace merivo {

namespace {

// The type is that of the value in the current row, not of the column, so one column can give an
// integer in one row and text in the next.
TFieldValue ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
      return std::monostate();
    default: {
      // Text, or the bytes of a blob.
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      // SQLite gives a null pointer for an empty blob, which std::string must not be given; the
      // empty literal with length 0 replaces it. Passing the length keeps zero bytes inside the
      // value.
      return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    }
  }
}

// Resets the statement when running it ends, however it ends, so that it holds no
// read lock on the database between runs.
class TResetGuard {
 public:
  explicit TResetGuard(sqlite3_stmt* stmt) : FStmt(stmt) {}
  ~TResetGuard() { sqlite3_reset(FStmt); }
  TResetGuard(const TResetGuard&) = delete;
  TResetGuard& operator=(const TResetGuard&) = delete;

 private:
  sqlite3_stmt* FStmt;
};

}  // namespace

TSQLiteQuery::TSQLiteQuery(TComponent* owner) : TCustomQuery(owner) {}

TSQLiteQuery::~TSQLiteQuery() {
  BeginDestroy();
  // Done here because virtual calls no longer reach this class's overrides once its destructor has
  // ended.
  Unprepare();
}

void TSQLiteQuery::InternalPrepare(const std::string& sql, std::vector<std::string>& paramNames) {
  auto* connection = dynamic_cast<TSQLiteConnection*>(Connection());
  if (!connection) {
    throw Exception(DisplayName() + ": the connection " + Connection()->Name() +
                    " is not a SQLite connection");
  }
  // TSQLiteStatement has no default constructor; the optional lets it be made inside the try block
  // and used after it.
  std::optional<TSQLiteStatement> prepared;
  try {
    prepared.emplace(connection->Prepare(SQLiteStatementText(sql), MustOnlyRead()));
  } catch (const Exception& e) {
    throw Exception(Who() + e.Message());
  }
  TSQLiteStatement statement = std::move(*prepared);
  if (statement.MoreStatements())
    throw Exception(Who() + kOneStatementOnly + InQuery(sql));
  sqlite3_stmt* stmt = statement.Handle();
  // A query that was itself made read-only says first that it refuses to write; one on
  // a read-only connection first that a dataset must return rows.
  const bool writes = MustOnlyRead() && !statement.ReadOnly();
  if (writes && ReadOnly())
    throw Exception(Who() + kReadOnlyRefusal + InQuery(sql));
  if (sqlite3_column_count(stmt) == 0)
    throw Exception(Who() + kReturnsNoRows + InQuery(sql));
  // Reached by a statement that both writes and returns rows, such as INSERT ... RETURNING, when
  // the query must only read but was not itself made read-only.
  if (writes)
    throw Exception(Who() + kReadOnlyRefusal + InQuery(sql));
  const int count = sqlite3_bind_parameter_count(stmt);
  // SQLite numbers parameters from 1 and gives a repeated :NAME a single number, so entry i of
  // paramNames belongs to parameter i + 1. InternalExecute relies on this.
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    if (!name || name[0] != ':') {
      throw Exception(Who() + "parameters are written :NAME, not " + (name ? name : "?") +
                      InQuery(sql));
    }
    paramNames.push_back(MasterParameterName(name + 1));
  }
  // Stored only after every check has passed; a refusal above finalizes the local statement
  // instead.
  FStatement.emplace(std::move(statement));
  FSQLText = sql;
}

void TSQLiteQuery::InternalUnprepare() {
  FStatement.reset();
}

void TSQLiteQuery::InternalExecute(const std::vector<TFieldValue>& paramValues,
                                   TQueryResult& result) {
  sqlite3_stmt* stmt = FStatement->Handle();
  const TResetGuard reset(stmt);
  const TSQLiteConnection::TTimeLimit timeLimit(static_cast<TSQLiteConnection&>(*Connection()));
  // Bindings survive sqlite3_reset. Without this, a parameter that gets no value below would keep
  // the one from the previous run instead of reading as NULL.
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < paramValues.size(); ++i)
    FStatement->Bind(static_cast<int>(i) + 1, paramValues[i]);

  const int columnCount = sqlite3_column_count(stmt);
  std::vector<std::string> declared;
  std::vector<TQueryColumn>& columns = result.Columns();
  for (int c = 0; c < columnCount; ++c) {
    const char* type = sqlite3_column_decltype(stmt, c);
    // SQLite reports no declared type for an expression such as COUNT(*); the null becomes an
    // empty string.
    declared.emplace_back(type ? type : "");
    columns.push_back({sqlite3_column_name(stmt, c), FieldTypeOfDeclared(declared.back()),
                       DeclaredSize(declared.back())});
  }

  // A value of a column with a declared type takes that type as it is read; the columns
  // without one take theirs from all their values, and are converted once all are read.
  bool anyUnknown = false;
  for (const TQueryColumn& column : columns)
    anyUnknown = anyUnknown || column.DataType == TFieldType::ftUnknown;
  TRecord record(static_cast<size_t>(columnCount));
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columnCount; ++c) {
      const TFieldType type = columns[static_cast<size_t>(c)].DataType;
      TFieldValue value = ColumnValue(stmt, c);
      record[static_cast<size_t>(c)] =
          type == TFieldType::ftUnknown ? std::move(value) : ToFieldType(value, type);
    }
    result.AddRecord(record);
  }
  // An interrupt counts as a timeout only if the limit has passed; otherwise it falls through to
  // the general error. The product is taken in 64 bits, so a limit of 3000000 gives 3000000000 and
  // does not overflow a 32-bit int.
  if (rc == SQLITE_INTERRUPT && timeLimit.Passed()) {
    throw Exception(Who() + OverTimeLimit(int64_t{Connection()->QueryTimeLimit()} * 1000) +
                    InQuery(FSQLText));
  }
  if (rc != SQLITE_DONE)
    throw Exception(Who() + sqlite3_errmsg(sqlite3_db_handle(stmt)) + InQuery(FSQLText));
  if (!anyUnknown)
    return;

  TPackedRecords& records = result.Records();
  // Remembers which columns were undecided, because DataType is overwritten in the loop and can no
  // longer tell Convert which values still need converting.
  std::vector<bool> unknown(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].DataType == TFieldType::ftUnknown) {
      unknown[c] = true;
      columns[c].DataType = FieldTypeOfValues(records, static_cast<int>(c));
    }
  }
  records.Convert([&](size_t c, TFieldValue value) {
    return c < unknown.size() && unknown[c] ? ToFieldType(value, columns[c].DataType) : value;
  });
}

}  // namespace merivo
