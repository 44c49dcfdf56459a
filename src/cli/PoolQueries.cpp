/*
 * Runs the data pool's queries and hands back their open datasets. Handle first prepares the SQL
 * only to check it, then opens it as a query of its own. Calls are matched to pool entries by
 * their order, which is how an error message gets its entry's name.
 */
#include "cli/PoolQueries.h"

#include "cli/ErrorText.h"

namespace merivo::cli {

std::string TPoolQueries::EntryName(int index) {
  const TPoolEntries& pool = FForm.Report().Pool();
  // Past the last entry the position stands in: index 4 in a pool of three gives "#5".
  return index < static_cast<int>(pool.Count()) ? pool.Entry(static_cast<size_t>(index)).Name
                                                : "#" + std::to_string(index + 1);
}

void TPoolQueries::Handle(TObject*, std::string sql, TDataSet*& resultDataset) {
  // Counted before any check, so QueryCount includes refused and failed queries.
  const std::string entry = "pool entry \"" + EntryName(FCalls++) + "\"";
  if (!FConnection)
    throw Exception(entry + ": no database to run it on (give --db FILE)");
  try {
    const TSQLiteStatement statement = FConnection->Prepare(sql);
    if (statement.MoreStatements()) {
      throw Exception("refused: only one statement may be run, in " + sql);
    }
    if (!statement.ReadOnly())
      throw Exception("refused: the query would change the database: " + sql);
  } catch (const std::exception& e) {
    throw Exception(entry + ": " + e.what());
  }
  auto query = std::make_unique<TSQLiteQuery>(nullptr);
  query->SetConnection(FConnection);
  query->SQL().SetText(sql);
  try {
    query->Open();
  } catch (const std::exception& e) {
    throw Exception(entry + ": " + ErrorText(e, "reading its rows"));
  }
  // The caller gets a plain pointer; FResults keeps the query alive as long as this object.
  resultDataset = query.get();
  FResults.push_back(std::move(query));
}

}  // namespace merivo::cli
