#include <merivo/api/ReportRun.h>

#include <merivo/api/DocumentStats.h>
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

TReportRun::TReportRun(const TRenderOptions& options) : FOptions(options) {
  RegisterHandlers();
  if (!options.FormFile.empty())
    FForm.Load(options.FormFile);
  FForm.Apply(options);
  FPool = TPoolQueryHandler(FForm.Database());
  FPool.SetEntryNames([this](int index) { return FForm.PoolEntryName(index); });
  FPool.SetMaxCells(options.PoolMaxCells);
  FPool.SetMaxBytes(options.PoolMaxBytes);
}

TReportRun::~TReportRun() {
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
  if (TCustomConnection* database = FForm.Database())
    database->Open();
  FForm.OpenDatasets();
}

void TReportRun::Fill() {
  Report().xParse();
}

std::vector<std::string> TReportRun::Unfilled() {
  TMerivo& report = Report();
  if (FOptions.Unfilled == TUnfilled::Keep && report.Steps().Contains(rs70_OnTag)) {
    FUnfilled.Collect(StoryTexts(report.WordApp(), report.WordDoc()), report.Marks().Prefix,
                      report.Marks().Postfix);
  }
  return FUnfilled.Tags();
}

void TReportRun::Save(const std::string& fileName) {
  Report().ImageFilesRead().CheckNotInput(fileName);
  Report().SaveDoc(fileName);
}

}  // namespace merivo
