#include <merivo/batch/Worker.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <merivo/batch/ExistingOutput.h>
#include <merivo/batch/OutputPattern.h>
#include <merivo/batch/ReportDatasets.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/AtomicFile.h>

namespace merivo::batch {

namespace {

// Whether an output goes through LibreOffice.
bool IsOfficeFormat(const std::string& output) {
  const std::string extension = LowerCase(std::filesystem::path(output).extension().string());
  return extension == ".pdf" || extension == ".odt";
}

}  // namespace

// The folder TMPDIR names, or, without one, the memory file system where there is one. A
// template's copy lives for one report, and making and removing files per report on a
// disk's file system slows down the creation of every file after them (the outputs too).
std::string TWorker::TempParent() {
  const char* tmpDir = std::getenv("TMPDIR");
  const char* memory = "/dev/shm";
  if ((!tmpDir || !*tmpDir) && FileKind(memory) == TFileKind::Folder &&
      ::access(memory, W_OK | X_OK) == 0) {
    return memory;
  }
  return GetTempPath();
}

TWorker::TWorker(TBatch& batch, const TDrivingRecords& records,
                 std::unique_ptr<IBatchDefinition> definition)
    : FBatch(batch), FRecords(records), FDefinition(std::move(definition)) {}

void TWorker::Run() {
  // The temporary copies of templates, LibreOffice's profile and the documents waiting for
  // it go into a folder of the worker's own.
  const wordproc::TTempFolder temp(TempParent());
  SetThreadTempPath(temp.Path());
  wordproc::SetThreadWritesThroughLinks(false);
  const auto finish = [this](TRecordResult& result) { FBatch.Finish(result); };
  try {
    for (;;) {
      const size_t next = FBatch.FNextJob++;
      if (next >= FBatch.FJobs.size() || FBatch.Stopping())
        break;
      Make(FBatch.FJobs[next]);
      if (FOffice && FOffice->Full())
        FOffice->Convert(finish);
    }
    if (FOffice && FBatch.Stopping())
      FOffice->Drop();
    else if (FOffice)
      FOffice->Convert(finish);
  } catch (...) {
    // The batch itself cannot go on (its manifest cannot be written).
    FBatch.Abort(std::current_exception());
    if (FOffice)
      FOffice->Drop();
  }
  wordproc::SetThreadWritesThroughLinks(true);
  SetThreadTempPath("");
}

void TWorker::Make(const TBatch::TJob& job) {
  TRecordResult result;
  result.Position = job.Position;
  result.Output = job.Output;
  try {
    if (!job.Duplicate.empty())
      throw Exception(job.Duplicate);
    CheckOutputPlace(job.Output);
    FBatch.FInputs.CheckNotInput(job.Output);
  } catch (const std::exception& e) {
    result.Status = TRecordStatus::Failed;
    result.Error = e.what();
    FBatch.Finish(result);
    return;
  }
  if (FBatch.FSettings.SkipExisting && FileKind(job.Output) == TFileKind::Regular &&
      HoldsCompleteReport(job.Output)) {
    result.Status = TRecordStatus::Skipped;
  } else if (IsOfficeFormat(job.Output)) {
    if (!FOffice)
      FOffice.emplace(FBatch.FInputs);
    MakeReport(job.Position, FOffice->StagingName(job.Position), result);
    if (result.Status == TRecordStatus::Made) {
      FOffice->Add(std::move(result));
      return;
    }
  } else {
    MakeReport(job.Position, job.Output, result);
  }
  FBatch.Finish(result);
}

void TWorker::MakeReport(size_t position, const std::string& target, TRecordResult& result) {
  TMerivo& report = FDefinition->Report();
  std::unique_ptr<TMemDataSet> record;
  try {
    record = FRecords.DataSet(position);
    BindDataset(report, FRecords.Name(), record.get());
    BindParameters(report, FRecords, position);
    FDefinition->BeginReport(FRecords, position);
    report.PreParse();
    if (TCustomConnection* database = FDefinition->Database())
      database->Open();
    {
      const TReportReading reading(FDefinition->Database());
      OpenReportDatasets(report);
      report.xParse();
    }
    result.Unfilled = FDefinition->UnfilledTags();
    result.Problems = report.Problems();
    FBatch.FInputs.Add(report.ImageFilesRead());
    FBatch.FInputs.CheckNotInput(result.Output);
    MakeFolderFor(target);
    report.SaveDoc(target);
    report.Reset();
  } catch (const std::exception& e) {
    result.Status = TRecordStatus::Failed;
    result.Error = e.what();
    report.Reset();
  }
  BindDataset(report, FRecords.Name(), nullptr);
}

}  // namespace merivo::batch
