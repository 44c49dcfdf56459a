// A report definition of N components (a connection, N - 2 queries on it, a report
// binding the first query) built, written to a form file, read back into a new form
// and destroyed. The time of each step should grow linearly with N.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/DataSetClasses.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/FormFiles.h>

namespace merivo {
namespace {

namespace fs = std::filesystem;

// A steady clock cannot be set back, so a difference is never negative; the double keeps fractions
// of a millisecond.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Each component is created with the form as its owner, so the raw pointers here are not deleted
// by hand and freeing the returned form frees them too. Needs components of at least 3: with 2 the
// loop makes no query and the report's item is bound to null.
std::unique_ptr<TDataModule> BuildForm(int components) {
  auto form = std::make_unique<TDataModule>(nullptr);
  form->SetName("Definition");
  auto* connection = new TSQLiteConnection(form.get());
  connection->SetName("Database");
  connection->SetDatabaseName("shop.db");
  TSQLiteQuery* first = nullptr;
  // The connection and the report make up the other two: for 10000 the loop creates Query1 to
  // Query9998.
  for (int i = 1; i <= components - 2; ++i) {
    auto* query = new TSQLiteQuery(form.get());
    query->SetName("Query" + std::to_string(i));
    query->SetConnection(connection);
    query->SQL().SetText("SELECT * FROM items WHERE id = " + std::to_string(i));
    if (!first)
      first = query;
  }
  auto* report = new TMerivo(form.get());
  report->SetName("Report");
  auto* item = static_cast<TWRDSItem*>(report->DataSetList().Add());
  item->SetDsName("ITEMS");
  item->Dataset = first;
  return form;
}

void BM_FormComponents(benchmark::State& state) {
  // The benchmark function is entered once for each size, but a static initializer runs once per
  // process, so the classes are registered a single time.
  static const bool registered = [] {
    RegisterDataSetClasses();
    RegisterClass({"TMerivo", [](TComponent* owner) { return new TMerivo(owner); }});
    return true;
  }();
  (void)registered;
  const int components = static_cast<int>(state.range(0));
  // The process id keeps runs going on at the same time out of each other's files.
  const fs::path folder =
      fs::temp_directory_path() / ("merivo-forms-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string fileName = (folder / "definition.json").string();

  // The benchmark's own time covers all four steps together, so each step is summed separately and
  // divided by the iterations below.
  double buildMs = 0;
  double writeMs = 0;
  double readMs = 0;
  double freeMs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<TDataModule> form = BuildForm(components);
    buildMs += MillisecondsSince(start);

    start = std::chrono::steady_clock::now();
    WriteComponentFile(fileName, *form);
    writeMs += MillisecondsSince(start);

    start = std::chrono::steady_clock::now();
    auto read = std::make_unique<TDataModule>(nullptr);
    ReadComponentFile(fileName, *read);
    readMs += MillisecondsSince(start);
    // Only the number is compared, not names or properties. The check falls between two timed
    // steps, so no counter includes it.
    if (read->ComponentCount() != components)
      state.SkipWithError("the form read back lacks components");

    // Both forms are still alive here, so free_ms covers destroying 2N components, not N.
    start = std::chrono::steady_clock::now();
    read.reset();
    form.reset();
    freeMs += MillisecondsSince(start);
  }
  fs::remove_all(folder);
  const double runs = static_cast<double>(state.iterations());
  state.counters["build_ms"] = buildMs / runs;
  state.counters["write_ms"] = writeMs / runs;
  state.counters["read_ms"] = readMs / runs;
  state.counters["free_ms"] = freeMs / runs;
  state.counters["components"] = components;
}
// The sizes are ten times apart, so linear growth shows as counters about ten times larger.
BENCHMARK(BM_FormComponents)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace merivo
