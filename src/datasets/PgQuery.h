#pragma once

#include <string>
#include <vector>

#include <merivo/datasets/PgConnection.h>
#include <merivo/datasets/Query.h>
#include <merivo/framework/Export.h>

namespace merivo {

// A query on a PostgreSQL connection: one prepared statement whose parameters :NAME
// are bound as libpq's $1, $2 ..., never pasted into the text. Its rows are fetched one
// by one, so a result over the cell limit stops on the server too. A read-only query,
// or one on a read-only connection, runs in a read-only transaction.
class MERIVO_EXPORT TPgQuery : public TCustomQuery {
 public:
  explicit TPgQuery(TComponent* owner);
  ~TPgQuery() override;
  std::string ClassName() const override { return "TPgQuery"; }

 protected:
  void InternalPrepare(const std::string& sql, std::vector<std::string>& paramNames) override;
  void InternalUnprepare() override;
  void InternalExecute(const std::vector<TFieldValue>& paramValues, TQueryResult& result) override;

 private:
  TPgConnection& PgConnection() const;
  // Sends the statement and reads its rows into the result; the first failure, or
  // empty when it ran.
  std::string Fetch(const std::vector<TFieldValue>& paramValues, TQueryResult& result);

  std::string FStatementName;
  std::string FSQLText;
  std::vector<TQueryColumn> FColumns;
  std::vector<unsigned int> FTypes;
};

}  // namespace merivo
