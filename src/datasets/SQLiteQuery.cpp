#include "datasets/SQLiteQuery.h"

#include <sqlite3.h>

#include "datasets/SQLiteColumns.h"
#include "framework/TypInfo.h"

namespace merivo {

namespace {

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
      return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    }
  }
}

struct TColumn {
  std::string Name;
  std::string Declared;
  TFieldType DataType;
};

// The field name of a column: its name, or with "_1", "_2" ... when another column
// already has it (as joins over tables with the same column names give).
std::string UniqueFieldName(const TDataSet& dataSet, const std::string& name) {
  std::string fieldName = name;
  for (int n = 1; dataSet.FindField(fieldName); ++n)
    fieldName = name + "_" + std::to_string(n);
  return fieldName;
}

}  // namespace

TSQLiteQuery::TSQLiteQuery(TComponent* owner) : TDataSet(owner) {
  ReceiveNotices<TSQLiteConnection>();
}

TSQLiteQuery::~TSQLiteQuery() {
  BeginDestroy();
}

void TSQLiteQuery::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FConnection)
    FConnection = nullptr;
}

void TSQLiteQuery::InternalOpen() {
  if (!FConnection)
    throw Exception(DisplayName() + ": No connection is set");
  std::string sql = FSQL.Text();
  if (!sql.empty() && sql.back() == '\n')
    sql.pop_back();
  const TSQLiteStatement statement = FConnection->Prepare(sql);
  sqlite3_stmt* stmt = statement.Handle();
  const int columnCount = sqlite3_column_count(stmt);
  if (columnCount == 0) {
    throw Exception(DisplayName() +
                    ": The statement returns no rows: a dataset must be a query that returns "
                    "rows, such as a SELECT (query: " +
                    sql + ")");
  }

  std::vector<TColumn> columns;
  for (int c = 0; c < columnCount; ++c) {
    const char* declared = sqlite3_column_decltype(stmt, c);
    TColumn column{sqlite3_column_name(stmt, c), declared ? declared : "", TFieldType::ftUnknown};
    column.DataType = FieldTypeOfDeclared(column.Declared);
    columns.push_back(std::move(column));
  }

  TRecords records;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    TRecord record;
    record.reserve(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c)
      record.push_back(ColumnValue(stmt, c));
    records.push_back(std::move(record));
  }
  if (rc != SQLITE_DONE) {
    throw Exception(std::string(sqlite3_errmsg(sqlite3_db_handle(stmt))) + " (query: " + sql + ")");
  }

  for (int c = 0; c < columnCount; ++c) {
    TColumn& column = columns[static_cast<size_t>(c)];
    if (column.DataType == TFieldType::ftUnknown)
      column.DataType = FieldTypeOfValues(records, c);
    for (TRecord& record : records) {
      TFieldValue& value = record[static_cast<size_t>(c)];
      value = ToFieldType(value, column.DataType);
    }
  }

  for (int c = 0; c < columnCount; ++c) {
    const TColumn& column = columns[static_cast<size_t>(c)];
    TField& field = AddField(UniqueFieldName(*this, column.Name), column.DataType);
    field.SetDisplayLabel(column.Name);
    const int size = DeclaredSize(column.Declared);
    field.SetDisplayWidth(size > 0 ? size : WidestValue(records, c));
  }
  FRecords = std::move(records);
}

void TSQLiteQuery::InternalClose() {
  ClearFields();
  FRecords.clear();
}

void TSQLiteQuery::DefineProperties(TPropertyList& props) {
  TDataSet::DefineProperties(props);
  props.AddComponent("Connection", FConnection);
  props.AddObject("SQL", [this] { return &FSQL; });
}

}  // namespace merivo
