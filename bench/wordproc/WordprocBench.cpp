// Speed of the word processor under the calls a report run makes, through the automation
// members exactly as the component calls them.

#include <benchmark/benchmark.h>

#include <string>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/WordApplication.h>

namespace {

using merivo::OleVariant;

constexpr int kColumns = 5;

OleVariant NewApplication() {
  return merivo::wordproc::CreateWordApplication(nullptr);
}

std::string CellText(int record, int column) {
  return "record " + std::to_string(record) + " field " + std::to_string(column);
}

// Ends an iteration: the document and its application are freed outside the time
// measured, which is not part of the work.
void FreeUntimed(benchmark::State& state, OleVariant& doc, OleVariant& app) {
  state.PauseTiming();
  doc = OleVariant();
  app = OleVariant();
  state.ResumeTiming();
}

// A table of N records x 5 columns built at the insertion point: Tables.Add, then
// TypeText into each cell and MoveRight(12, 1, 0) to the next, which appends a row
// after the last cell.
void BM_BuildTable(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    OleVariant app = NewApplication();
    OleVariant doc = app.Get("Documents").Call("Add");
    doc.Get("Tables").Call("Add", {app.Get("Selection").Get("Range"), 1, kColumns});
    for (int r = 0; r < records; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        app.Get("Selection").Get("Font").Put("Bold", 0);
        app.Get("Selection").Call("TypeText", {CellText(r, c)});
        if (c + 1 < kColumns)
          app.Get("Selection").Call("MoveRight", {12, 1, 0});
      }
      if (r + 1 < records)
        app.Get("Selection").Call("MoveRight", {12, 1, 0});
    }
    benchmark::DoNotOptimize(doc.Get("Tables").Call("Item", {1}).Get("Rows").Get("Count"));
    FreeUntimed(state, doc, app);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_BuildTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A template table (heading row, template row, totals row) filled with N records from
// the last to the first: each cell of row 2 selected afresh through
// Tables.Item(1).Rows.Item(2).Cells.Item(j) and its Text put, then InsertRows(1) above.
void BM_FillTemplateTable(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    OleVariant app = NewApplication();
    OleVariant doc = app.Get("Documents").Call("Add");
    doc.Get("Tables").Call("Add", {app.Get("Selection").Get("Range"), 3, kColumns});
    for (int c = 0; c < kColumns; ++c) {
      OleVariant cells =
          doc.Get("Tables").Call("Item", {1}).Get("Rows").Call("Item", {2}).Get("Cells");
      cells.Call("Item", {c + 1}).Call("Select");
      app.Get("Selection").Put("Text", "FIELD" + std::to_string(c));
    }
    state.ResumeTiming();
    for (int r = records - 1; r >= 0; --r) {
      for (int j = 1; j <= kColumns; ++j) {
        doc.Get("Tables")
            .Call("Item", {1})
            .Get("Rows")
            .Call("Item", {2})
            .Get("Cells")
            .Call("Item", {j})
            .Call("Select");
        app.Get("Selection").Put("Text", CellText(r, j));
      }
      if (r > 0)
        app.Get("Selection").Call("InsertRows", {1});
    }
    benchmark::DoNotOptimize(doc.Get("Tables").Call("Item", {1}).Get("Rows").Get("Count"));
    FreeUntimed(state, doc, app);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_FillTemplateTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A marker in every row of an N-row table worked through from top to bottom as the
// conditional blocks do: find it, remove it, read the selection's Start.
void BM_MarkersThroughATable(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    OleVariant app = NewApplication();
    OleVariant doc = app.Get("Documents").Call("Add");
    doc.Get("Tables").Call("Add", {app.Get("Selection").Get("Range"), 1, 2});
    for (int r = 0; r < records; ++r) {
      app.Get("Selection").Call("TypeText", {"value " + std::to_string(r)});
      app.Get("Selection").Call("MoveRight", {12, 1, 0});
      app.Get("Selection").Call("TypeText", {"%X" + std::to_string(r)});
      if (r + 1 < records)
        app.Get("Selection").Call("MoveRight", {12, 1, 0});
    }
    app.Get("Selection").Call("HomeKey", {6});
    state.ResumeTiming();
    int64_t sum = 0;
    while (app.Get("Selection")
               .Get("Find")
               .Call("Execute", {"%X", false, false, false, false, false, true, 2, false, "", 0})
               .AsBoolean()) {
      app.Get("Selection").Put("Text", "");
      sum += app.Get("Selection").Get("Start").AsInteger();
    }
    benchmark::DoNotOptimize(sum);
    FreeUntimed(state, doc, app);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_MarkersThroughATable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A body of about 1 MB: 10,000 paragraphs of some 100 characters, each holding the tag
// <#NAME> and a tag of its own.
OleVariant BodyOfOneMegabyte(const OleVariant& app) {
  OleVariant doc = app.Get("Documents").Call("Add");
  std::string text;
  for (int p = 0; p < 10000; ++p) {
    text += "Dear <#NAME>, this is paragraph " + std::to_string(p) +
            " of the letter with its own tag <#TAG" + std::to_string(p) + "> and filler.\r";
    while (text.size() % 100 != 0)
      text.insert(text.size() - 1, ".");
  }
  app.Get("Selection").Call("TypeText", {text});
  return doc;
}

void BM_ReplaceAllInOneMegabyte(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    OleVariant app = NewApplication();
    OleVariant doc = BodyOfOneMegabyte(app);
    state.ResumeTiming();
    doc.Get("Content").Call("Select");
    app.Get("Selection")
        .Get("Find")
        .Call("Execute",
              {"<#name>", false, false, false, false, false, true, 1, false, "Alexander", 2});
  }
}
BENCHMARK(BM_ReplaceAllInOneMegabyte)->Unit(benchmark::kMillisecond);

// 1,000 searches of distinct tags spread over the body, each from the body's start as
// the component's ScanFor does.
void BM_ThousandFindsInOneMegabyte(benchmark::State& state) {
  OleVariant app = NewApplication();
  OleVariant doc = BodyOfOneMegabyte(app);
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) {
      doc.Get("Content").Call("Select");
      const bool found = app.Get("Selection")
                             .Get("Find")
                             .Call("Execute", {"<#tag" + std::to_string(k * 10) + ">", false, false,
                                               false, false, false, true, 0, false, "", 0})
                             .AsBoolean();
      if (!found)
        state.SkipWithError("a tag was not found");
    }
  }
}
BENCHMARK(BM_ThousandFindsInOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
