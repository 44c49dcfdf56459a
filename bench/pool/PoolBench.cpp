// Whole report runs through Parse on a template whose data pool holds N entries, answered
// by a handler that runs every query on a SQLite database: each query using a value of
// the entry before it, or each entry filling a tag of its own in the body. The time
// should grow linearly with N: four times the entries take at most five times as long.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>
#include "../support/BenchTemplates.h"

namespace merivo {
namespace {

bench::TBenchFolder& Folder() {
  static bench::TBenchFolder folder("pool");
  return folder;
}

// A template of one paragraph naming the last entry, then the pool: entry 0 selects a
// number, entry i selects i and the value of entry i - 1 plus one.
std::string WriteTemplate(int entries) {
  const std::string fileName = Folder().File("pool-" + std::to_string(entries) + ".docx");
  std::string text = "Last: <#E" + std::to_string(entries - 1) + ".W>\r<DataPool>\r";
  text += "<DS:E0>SELECT 0 AS V, 0 AS W</DS>\r";
  for (int i = 1; i < entries; ++i) {
    text += "<DS:E" + std::to_string(i) + ">SELECT " + std::to_string(i) + " AS V, <#E" +
            std::to_string(i - 1) + ".W> + 1 AS W</DS>\r";
  }
  text += "</DataPool>";
  bench::WriteTypedTemplate(fileName, text);
  return fileName;
}

// A paragraph per entry in the body, "<#Ei.V>", then the pool: entry i selects i.
std::string WriteBodyTemplate(int entries) {
  const std::string fileName = Folder().File("body-" + std::to_string(entries) + ".docx");
  std::string text;
  for (int i = 0; i < entries; ++i)
    text += "<#E" + std::to_string(i) + ".V>\r";
  text += "<DataPool>\r";
  for (int i = 0; i < entries; ++i)
    text += "<DS:E" + std::to_string(i) + ">SELECT " + std::to_string(i) + " AS V</DS>\r";
  text += "</DataPool>";
  bench::WriteTypedTemplate(fileName, text);
  return fileName;
}

// Runs the template through Parse and checks the report's text begins with expected.
void RunPool(benchmark::State& state, const std::string& templatePath,
             const std::string& expected) {
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(Folder().File("pool.db"));
  connection.Open();

  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<TSQLiteQuery>> results;
    auto report = std::make_unique<TMerivo>(nullptr);
    report->SetFilename(templatePath);
    report->SetOnNeedSQL([&](TObject*, std::string sql, TDataSet*& result) {
      auto query = std::make_unique<TSQLiteQuery>(nullptr);
      query->SetConnection(&connection);
      query->SQL().SetText(sql);
      query->Open();
      result = query.get();
      results.push_back(std::move(query));
    });
    state.ResumeTiming();

    report->Parse();

    state.PauseTiming();
    const std::string text = report->WordDoc().Get("Content").Get("Text").AsString();
    if (text.rfind(expected, 0) != 0)
      state.SkipWithError(("unexpected report: " + text.substr(0, 80)).c_str());
    report.reset();
    results.clear();
    state.ResumeTiming();
  }
}

void BM_PoolEntries(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  RunPool(state, WriteTemplate(entries), "Last: " + std::to_string(entries - 1) + "\r");
  state.counters["entries"] = entries;
}
BENCHMARK(BM_PoolEntries)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PoolEntriesInBody(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  RunPool(state, WriteBodyTemplate(entries), "0\r1\r2\r");
  state.counters["entries"] = entries;
}
BENCHMARK(BM_PoolEntriesInBody)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace merivo
