/*
 * Takes one report through its stages: Define, Open, Fill, Unfilled, Save. The registered handlers
 * are shared by the process and reach their run through a thread-local pointer that Begin sets, so
 * Open and Fill must run on the same thread.
 */
#include <merivo/api/ReportRun.h>

#include <merivo/api/OutputFile.h>

namespace merivo {

TReportRun*& TReportRun::Current() {
  thread_local TReportRun* current = nullptr;
  return current;
}

void TReportRun::RegisterHandlers() {
  static const bool registered = [] {
    Handlers().Register<void(TObject*, std::string, TDataSet*&)>(
        kPoolQueryHandler, [](TObject* sender, std::string sql, TDataSet*& result) {
          Current()->FPool(sender, std::move(sql), result);
        });
    Handlers().Register<void(TObject*, std::string&)>(
        kUnfilledTagHandler,
        [](TObject* sender, std::string& tag) { Current()->FUnfilled.Handle(sender, tag); });
    return true;
  }();
  (void)registered;
}

// The handlers are registered before the form is loaded, since it may name them.
TReportRun::TReportRun(const TRenderOptions& options) : FOptions(options) {
  RegisterHandlers();
  if (!options.FormFile.empty())
    FForm.Load(options.FormFile);
}

void TReportRun::Define(const std::shared_ptr<const TJsonData>& data) {
  FForm.Apply(FOptions, data);
  // Made after Apply, which may create the connection.
  FPool = TPoolQueryHandler(FForm.Database());
  FPool.SetEntryNames([this](int index) { return FForm.PoolEntryName(index); });
  FPool.SetMaxCells(FOptions.PoolMaxCells);
  FPool.SetMaxBytes(FOptions.PoolMaxBytes);
}

TReportRun::~TReportRun() {
  // A run begun later on this thread may have taken the place, and must keep it.
  if (Current() == this)
    Current() = nullptr;
}

void TReportRun::CheckOutput(const std::string& fileName) const {
  CheckOutputPlace(fileName);
  InputFiles().CheckNotInput(fileName);
}

void TReportRun::Begin() {
  FPool.Clear();
  FUnfilled = TUnfilledTags();
  Current() = this;
}

void TReportRun::Open() {
  Begin();
  Report().PreParse();
  FForm.OpenDatabase();
  // Starts once the database is open and before the first query, so that the datasets and the
  // steps share one reading, which Fill ends.
  FReading.emplace(FForm.Database());
  FForm.OpenDatasets();
}

void TReportRun::Fill() {
  Report().xParse();
  FReading.reset();
}

std::vector<std::string> TReportRun::Unfilled() {
  FUnfilled.AfterRun(Report(), FOptions.Unfilled);
  return FUnfilled.Tags();
}

void TReportRun::Save(const std::string& fileName) {
  Report().ImageFilesRead().CheckNotInput(fileName);
  Report().SaveDoc(fileName);
}

}  // namespace merivo
