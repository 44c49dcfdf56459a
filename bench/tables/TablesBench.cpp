// Whole report runs through Parse and SaveDoc over 100,000 SQLite rows of 5 columns: a
// template table filled row by row, the same with conditional blocks before it, and a
// free-standing marker turned into a new table.
// Besides the time, each run reports the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/host/ComObj.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/DocxFiles.h>

namespace merivo {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
const char* const kFields[] = {"ID", "NAME", "CITY", "AMOUNT:#,##0.00", "NOTE"};
// Conditional blocks before the template table: a line of its own that goes, and a block
// in running text.
const char* const kBlocks =
    "%IF 0%THEN\rDraft\r%ENDIF\rStatement %IF 1%THENof account%ELSEdue%ENDIF";

// The peak resident memory of the process so far, in megabytes.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The database, the two templates and the query over the rows, made once.
class TBenchData {
 public:
  TBenchData() {
    fs::create_directories(FFolder);
    wordproc::RegisterDocxWordApplication();

    FConnection.SetDatabaseName(FFolder + "/rows.db");
    FConnection.ExecSQL(
        "CREATE TABLE ROWS (ID INTEGER, NAME VARCHAR(20), CITY VARCHAR(20), AMOUNT CURRENCY, "
        "NOTE TEXT);"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100000) "
        "INSERT INTO ROWS SELECT I, 'Name ' || I, 'City ' || (I % 97), I * 1.25, "
        "'note ' || (I % 13) FROM N;");
    FQuery.SetConnection(&FConnection);
    FQuery.SQL().SetText("SELECT * FROM ROWS ORDER BY ID");
    FQuery.Open();

    WriteTemplateTable(TemplateTablePath());
    WriteTemplateTable(BlocksPath(), kBlocks);
    WriteMarker(MarkerPath());
  }
  ~TBenchData() {
    FQuery.Close();
    FConnection.Close();
    fs::remove_all(FFolder);
  }

  TDataSet* Rows() { return &FQuery; }
  std::string TemplateTablePath() const { return FFolder + "/template-table.docx"; }
  std::string MarkerPath() const { return FFolder + "/marker.docx"; }
  std::string BlocksPath() const { return FFolder + "/blocks.docx"; }
  std::string OutputPath() const { return FFolder + "/report.docx"; }

 private:
  static void Save(const OleVariant& doc, const std::string& fileName) {
    doc.Call("SaveAs", {OleVariant::ByRef(fileName), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
  }

  // A heading row, the marker row, the template row of the five fields and a totals row,
  // after the paragraphs of lead when there is one.
  static void WriteTemplateTable(const std::string& fileName, const std::string& lead = "") {
    OleVariant app = CreateOleObject(wordproc::kWordProgId);
    OleVariant doc = app.Get("Documents").Call("Add");
    if (!lead.empty())
      app.Get("Selection").Call("TypeText", {lead + "\r"});
    OleVariant table = doc.Get("Tables").Call("Add", {app.Get("Selection").Get("Range"), 4, 5});
    auto put = [&](int row, int column, const std::string& text) {
      table.Get("Rows").Call("Item", {row}).Get("Cells").Call("Item", {column}).Call("Select");
      app.Get("Selection").Put("Text", text);
    };
    for (int c = 1; c <= 5; ++c) {
      put(1, c, "Column " + std::to_string(c));
      put(3, c, kFields[c - 1]);
    }
    put(2, 1, "<#table:ROWS>");
    put(4, 1, "Total");
    Save(doc, fileName);
    app.Call("Quit", {0, 0, 0});
  }

  static void WriteMarker(const std::string& fileName) {
    OleVariant app = CreateOleObject(wordproc::kWordProgId);
    OleVariant doc = app.Get("Documents").Call("Add");
    app.Get("Selection").Call("TypeText", {"<#table:ROWS>"});
    Save(doc, fileName);
    app.Call("Quit", {0, 0, 0});
  }

  std::string FFolder =
      (fs::temp_directory_path() / ("merivo-tables-bench-" + std::to_string(getpid()))).string();
  TSQLiteConnection FConnection{nullptr};
  TSQLiteQuery FQuery{nullptr};
};

TBenchData& Data() {
  static TBenchData data;
  return data;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Each iteration: Parse and SaveDoc of a new component; ending the run and freeing the
// document are left out of the time. The counters split the time between the two calls.
// The report's body must hold shown and not gone.
void RunReport(benchmark::State& state, const std::string& templatePath,
               const std::string& shown = "", const std::string& gone = "") {
  TBenchData& data = Data();
  double parseMs = 0;
  double saveMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(data.OutputPath());
    auto report = std::make_unique<TMerivo>(nullptr);
    report->SetFilename(templatePath);
    auto* item = static_cast<TWRDSItem*>(report->DataSetList().Add());
    item->SetDsName("ROWS");
    item->Dataset = data.Rows();
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    report->Parse();
    parseMs += MillisecondsSince(start);
    state.PauseTiming();
    const std::string text = report->WordDoc().Get("Content").Get("Text").AsString();
    if (text.find(shown) == std::string::npos ||
        (!gone.empty() && text.find(gone) != std::string::npos)) {
      state.SkipWithError("the report does not hold what it should");
      break;
    }
    state.ResumeTiming();
    const auto saved = std::chrono::steady_clock::now();
    report->SaveDoc(data.OutputPath());
    saveMs += MillisecondsSince(saved);

    state.PauseTiming();
    report.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parseMs / runs;
  state.counters["save_ms"] = saveMs / runs;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["rows"] = kRows;
}

void BM_TemplateTableReport(benchmark::State& state) {
  RunReport(state, Data().TemplateTablePath());
}
BENCHMARK(BM_TemplateTableReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MarkerTableReport(benchmark::State& state) {
  RunReport(state, Data().MarkerPath());
}
BENCHMARK(BM_MarkerTableReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The template table with a few conditional blocks before it: the conditions step reads
// the blocks' lines, not the table, so this should cost what the template table alone does.
void BM_TemplateTableWithBlocksReport(benchmark::State& state) {
  RunReport(state, Data().BlocksPath(), "Statement of account\r", "Draft");
}
BENCHMARK(BM_TemplateTableWithBlocksReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace merivo
