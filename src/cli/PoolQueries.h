#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/ReportForm.h"
#include "datasets/SQLiteConnection.h"
#include "datasets/SQLiteQuery.h"

namespace merivo::cli {

// Answers the data pool's queries on the report's read-only connection. Only one
// statement, and only one that leaves the database unchanged, is run: template text
// and the values put into it must not be able to change data.
class TPoolQueries {
 public:
  explicit TPoolQueries(const TReportForm& form) : FForm(form) {}

  void SetConnection(TSQLiteConnection* connection) { FConnection = connection; }
  // The OnNeedSQL handler.
  void Handle(TObject* sender, std::string sql, TDataSet*& resultDataset);
  int QueryCount() const { return FCalls; }

 private:
  // The name of the n-th entry of the report's pool.
  std::string EntryName(int index);

  const TReportForm& FForm;
  TSQLiteConnection* FConnection = nullptr;
  int FCalls = 0;
  std::vector<std::unique_ptr<TSQLiteQuery>> FResults;
};

}  // namespace merivo::cli
