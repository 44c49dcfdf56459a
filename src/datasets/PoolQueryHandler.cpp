/*
 * Runs each query a report asks for on a new query object set to read-only, and hands back the
 * open dataset as a bare pointer. Copies of the handler share one state, so the counter, limits
 * and entry names set through one hold for the others. The stored results own the datasets behind
 * the pointers handed out.
 */
#include <merivo/datasets/PoolQueryHandler.h>

#include <new>
#include <vector>

#include <merivo/datasets/Query.h>

namespace merivo {

struct TPoolQueryHandler::TState {
  TCustomConnection* Connection = nullptr;
  std::function<std::string(int)> EntryName;
  TResultLimits Limits{kDefaultMaxCells, kDefaultMaxBytes};
  int Calls = 0;
  std::vector<std::unique_ptr<TCustomQuery>> Results;
};

TPoolQueryHandler::TPoolQueryHandler(TCustomConnection* connection)
    : FState(std::make_shared<TState>()) {
  FState->Connection = connection;
}

void TPoolQueryHandler::SetEntryNames(std::function<std::string(int index)> entryName) {
  FState->EntryName = std::move(entryName);
}

void TPoolQueryHandler::SetMaxCells(int64_t value) {
  FState->Limits.MaxCells = value;
}

void TPoolQueryHandler::SetMaxBytes(int64_t value) {
  FState->Limits.MaxBytes = value;
}

int TPoolQueryHandler::QueryCount() const {
  return FState->Calls;
}

// Destroys the datasets handed out so far, so their pointers must no longer be in use.
void TPoolQueryHandler::Clear() {
  FState->Results.clear();
  FState->Calls = 0;
}

void TPoolQueryHandler::operator()(TObject*, std::string sql, TDataSet*& resultDataset) const {
  TState& state = *FState;
  // Counted before anything can fail, so a failing entry still takes its number.
  const int index = state.Calls++;
  const std::string entry = state.EntryName ? "pool entry \"" + state.EntryName(index) + "\""
                                            : "pool entry " + std::to_string(index + 1);
  if (!state.Connection)
    throw Exception(entry + ": no database to run it on");
  std::unique_ptr<TCustomQuery> query(state.Connection->NewQuery(nullptr));
  query->SetReadOnly(true);
  query->SetLimits(state.Limits);
  query->SQL().SetText(sql);
  try {
    query->Open();
  } catch (const std::bad_alloc&) {
    throw Exception(entry + ": out of memory while reading its rows");
  } catch (const std::exception& e) {
    throw Exception(entry + ": " + e.what());
  }
  // Moving the unique_ptr below does not move the dataset, so this pointer stays good.
  resultDataset = query.get();
  state.Results.push_back(std::move(query));
}

}  // namespace merivo
