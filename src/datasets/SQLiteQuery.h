#pragma once

#include <string>

#include "datasets/Records.h"
#include "datasets/SQLiteConnection.h"
#include "merivo/host/DB.h"

namespace merivo {

// A dataset over the rows of a query on a SQLite connection. Open runs the query
// (connecting first when needed) and keeps all its rows, so the cursor moves both
// ways; the fields are made from the result's columns and go again on Close.
class TSQLiteQuery : public TDataSet {
 public:
  explicit TSQLiteQuery(TComponent* owner);
  ~TSQLiteQuery() override;
  std::string ClassName() const override { return "TSQLiteQuery"; }

  TStrings& SQL() { return FSQL; }
  void SetSQL(const TStrings& value) { FSQL.Assign(value); }
  TSQLiteConnection* Connection() const { return FConnection; }
  void SetConnection(TSQLiteConnection* value) { FConnection = value; }

  void DefineProperties(TPropertyList& props) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void InternalOpen() override;
  void InternalClose() override;
  int InternalRecordCount() const override { return static_cast<int>(FRecords.size()); }
  TFieldValue InternalValue(int recordIndex, int fieldIndex) const override {
    return FRecords[static_cast<size_t>(recordIndex)][static_cast<size_t>(fieldIndex)];
  }

 private:
  TStringList FSQL;
  TSQLiteConnection* FConnection = nullptr;
  TRecords FRecords;
};

}  // namespace merivo
