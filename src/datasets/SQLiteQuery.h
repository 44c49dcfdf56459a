#pragma once

#include <memory>
#include <optional>
#include <string>

#include <merivo/datasets/Query.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/framework/Export.h>

#include <merivo/framework/Export.h>

namespace merivo {

// A query on a SQLite connection. Column types come from the declared types (values
// decide for columns without one); parameters :NAME are SQLite's own, and those of a
// master's field, :MASTER.FIELD, are SQLite's in the form it allows.
class MERIVO_EXPORT TSQLiteQuery : public TCustomQuery {
 public:
  explicit TSQLiteQuery(TComponent* owner);
  ~TSQLiteQuery() override;
  std::string ClassName() const override { return "TSQLiteQuery"; }

 protected:
  void InternalPrepare(const std::string& sql, std::vector<std::string>& paramNames) override;
  void InternalUnprepare() override;
  void InternalExecute(const std::vector<TFieldValue>& paramValues, TQueryResult& result) override;

 private:
  std::optional<TSQLiteStatement> FStatement;
  std::string FSQLText;
};

}  // namespace merivo
