/*
 * Turns each dataset that is a table into one SQLite table and copies its records there, all
 * inside one transaction. For each node, the writer builds the column list and the placeholders of
 * the INSERT side by side, creates the table, then runs one prepared statement once per record.
 * Column order, placeholder order and bind order must stay the same. A failing SQLite call ends
 * the work with an exception.
 */
#include <merivo/datasets/JsonTables.h>

#include <sqlite3.h>

#include <new>

#include <merivo/datasets/SQLiteStatement.h>

namespace merivo {

namespace {

// Doubles each quote inside the name, so a"b becomes "a""b" and any key can serve as an
// identifier.
std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

const char* DeclaredType(TFieldType type) {
  switch (type) {
    case TFieldType::ftInteger:
      return "INTEGER";
    case TFieldType::ftFloat:
      return "REAL";
    case TFieldType::ftBoolean:
      return "BOOLEAN";
    default:
      return "TEXT";
  }
}

class TTableWriter {
 public:
  TTableWriter(const TJsonData& data, sqlite3* db) : FData(data), FDb(db) {}

  void Exec(const std::string& sql, const std::string& table) {
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(table);
  }

  // Reads the error state of the connection, so call it right after the failing call, before
  // another one on FDb replaces that state.
  [[noreturn]] void Fail(const std::string& table) {
    if (sqlite3_errcode(FDb) == SQLITE_NOMEM)
      throw std::bad_alloc();
    throw Exception(FData.Name() + ": cannot make the SQL table " + table + ": " +
                    sqlite3_errmsg(FDb));
  }

  // A detail with one integer field A gets the columns _row, _parent and A, and VALUES (?, ?, ?).
  void Write(const TJsonNode& node) {
    const bool detail = node.Master() != TJsonNode::kNoMaster;
    std::string columns = "\"_row\" INTEGER PRIMARY KEY";
    std::string values = "?";
    if (detail) {
      columns += ", \"_parent\" INTEGER";
      values += ", ?";
    }
    // Indexes of the fields that became columns, in column order; the binding loop below walks the
    // same list.
    std::vector<size_t> fields;
    for (size_t f = 0; f < node.Fields().size(); ++f) {
      if (!node.InTable(f))
        continue;
      fields.push_back(f);
      const TJsonField& field = node.Fields()[f];
      columns += ", " + QuotedName(field.Name) + " " + DeclaredType(field.DataType);
      values += ", ?";
    }
    // A detail's rows are found by their master's row through the index this makes.
    if (detail)
      columns += ", UNIQUE (\"_parent\", \"_row\")";
    const std::string table = QuotedName(node.Name());
    Exec("CREATE TABLE " + table + " (" + columns + ")", node.Name());

    const std::string insert = "INSERT INTO " + table + " VALUES (" + values + ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FDb, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      Fail(node.Name());
    TSQLiteStatement statement(stmt, false);
    const TJsonNode* master = detail ? &FData.Nodes()[node.Master()] : nullptr;
    for (size_t record = 0; record < node.RecordCount(); ++record) {
      // SQLite numbers parameters from 1.
      int column = 1;
      statement.Bind(column++, int64_t{node.RowId(record)});
      // MasterRecord gives an index into the master's records; RowId turns it into the master's
      // _row.
      if (master)
        statement.Bind(column++, int64_t{master->RowId(node.MasterRecord(record))});
      for (const size_t f : fields)
        statement.Bind(column++, node.Value(record, f));
      if (sqlite3_step(stmt) != SQLITE_DONE)
        Fail(node.Name());
      // A stepped statement must be reset before it takes new bindings.
      sqlite3_reset(stmt);
    }
  }

 private:
  const TJsonData& FData;
  sqlite3* FDb;
};

}  // namespace

void WriteJsonTables(const TJsonData& data, sqlite3* db) {
  TTableWriter writer(data, db);
  // Without the transaction SQLite would commit every inserted row on its own.
  writer.Exec("BEGIN", "");
  for (const TJsonNode& node : data.Nodes()) {
    if (node.IsTable())
      writer.Write(node);
  }
  writer.Exec("COMMIT", "");
}

}  // namespace merivo
