#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <merivo/datasets/Connection.h>
#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// Answers a report's data pool: a handler of the OnNeedSQL event that runs each query
// on a connection and hands back its rows. Only one statement that returns rows and
// leaves the database unchanged is run, whatever the connection allows, so template
// text and the values put into it cannot change data; a result of more cells or bytes
// than the limits fails its entry. Copies share the queries run and their results, which
// live as long as any copy:
//
//   report->SetOnNeedSQL(TPoolQueryHandler(database));
class MERIVO_EXPORT TPoolQueryHandler {
 public:
  static constexpr int64_t kDefaultMaxCells = 10'000'000;
  static constexpr int64_t kDefaultMaxBytes = int64_t{256} << 20;

  // A null connection makes every entry fail with a message saying so.
  explicit TPoolQueryHandler(TCustomConnection* connection);

  // The OnNeedSQL handler; Exception naming the entry when its query cannot run.
  void operator()(TObject* sender, std::string sql, TDataSet*& resultDataset) const;

  // Gives the name of the n-th entry (from 0) of the run for messages; without it an
  // entry is named by its number.
  void SetEntryNames(std::function<std::string(int index)> entryName);
  void SetMaxCells(int64_t value);
  void SetMaxBytes(int64_t value);
  // The queries run since the handler was made or cleared.
  int QueryCount() const;
  // Frees the results and counts anew, as for another run.
  void Clear();

 private:
  struct TState;
  std::shared_ptr<TState> FState;
};

}  // namespace merivo
