/*
 * Turns the records of a driving query into jobs, each a record's position and output name, and
 * has several workers make their reports. Run first checks the settings, the pattern and the
 * parameters against one definition, then builds the shard's jobs, starts the workers and joins
 * them. Finish and Abort take results and failures back from the workers under one lock. A stop
 * request is a number shared by all batches of the process, while an abort concerns its own batch.
 */
#include <merivo/batch/Batch.h>

#include <filesystem>
#include <map>
#include <thread>

#include <merivo/batch/OutputPattern.h>
#include <merivo/batch/ReportDatasets.h>
#include <merivo/batch/Worker.h>
#include <merivo/framework/Dialogs.h>
#include <merivo/framework/SignalCleanup.h>
#include <merivo/wordproc/docx/LeftFolders.h>

namespace merivo::batch {

namespace {

std::atomic<int> gStopSignal{0};

// While it lives, the question before an output is replaced is answered yes: a batch
// replaces what an earlier run left (unless told to skip it).
class TReplaceOutputs {
 public:
  TReplaceOutputs() {
    SetMessageDlgHandler([](const std::string&, TMsgDlgType, TMsgDlgButtons) { return mrYes; });
  }
  ~TReplaceOutputs() { SetMessageDlgHandler(nullptr); }
};

// The name under which two spellings of one file compare equal.
std::string FileKey(const std::string& output) {
  // Works on the path's text alone, so the output need not exist yet: "out/./a.pdf" and
  // "out/a.pdf" give one key.
  return std::filesystem::absolute(output).lexically_normal().string();
}

}  // namespace

TBatch::TBatch(TBatchSettings settings, TDefinitionFactory factory)
    : FSettings(std::move(settings)), FFactory(std::move(factory)) {}

void TBatch::StopOnSignals() {
  InstallStopRequest(RequestStop);
}

int TBatch::StopSignal() {
  return gStopSignal;
}

void TBatch::RequestStop(int signal) {
  gStopSignal = signal;
}

void TBatch::Finish(const TRecordResult& result) {
  // Held through the manifest and the callback, so records are written one at a time and the
  // callback sees counts that include its record. A slow callback holds up the other workers as
  // they finish.
  std::lock_guard<std::mutex> guard(FFinishLock);
  switch (result.Status) {
    case TRecordStatus::Made:
      ++FCounts.Made;
      FCounts.Unfilled += result.Unfilled.size();
      FCounts.Problems += result.Problems.size();
      break;
    case TRecordStatus::Skipped:
      ++FCounts.Skipped;
      break;
    case TRecordStatus::Failed:
      ++FCounts.Failed;
      break;
  }
  if (FManifest)
    FManifest->Write(result);
  if (FOnRecord)
    FOnRecord(result);
}

void TBatch::Abort(std::exception_ptr failure) {
  std::lock_guard<std::mutex> guard(FFinishLock);
  // The first failure is kept; later ones are dropped, as Run can raise only one.
  if (!FFailure)
    FFailure = failure;
  FAborted = true;
}

void TBatch::Run() {
  if (FSettings.RecordName.empty() || FSettings.RecordSQL.empty())
    throw EBatchUsage("no driving query given: use --each NAME=SQL");
  if (FSettings.OutputPattern.empty())
    throw EBatchUsage("no output given: use -o PATTERN");
  std::vector<std::unique_ptr<IBatchDefinition>> definitions;
  // This definition serves the checks and the driving query, and later becomes the first worker's.
  definitions.push_back(FFactory());
  TMerivo& report = definitions[0]->Report();
  const TOutputPattern pattern(FSettings.OutputPattern, FSettings.RecordName, report.Marks().Prefix,
                               report.Marks().Postfix);
  TCustomConnection* database = definitions[0]->Database();
  if (!database)
    throw EBatchUsage("--each " + FSettings.RecordName +
                      " needs a database: give --db, or --data for SQL over JSON data");
  FInputs = ReportInputs(report, database);
  FInputs.Add(definitions[0]->InputFiles());
  const TDrivingRecords records(*database, FSettings.RecordName, FSettings.RecordSQL);
  pattern.Check(records.FieldNames());
  CheckParameters(report, records);

  FJobs.clear();
  std::map<std::string, size_t> writers;
  for (size_t position = 0; position < records.Count(); ++position) {
    if (!FSettings.Shard.Holds(position))
      continue;
    TJob job{position,
             pattern.Fill([&](const std::string& field) { return records.Text(position, field); }),
             ""};
    // emplace leaves an existing entry alone, so earlier is the first record with this file: if
    // records 0 and 2 both give a.pdf, job 2 names record 0. The job is still queued and counts in
    // Total.
    const auto [earlier, added] = writers.emplace(FileKey(job.Output), position);
    if (!added) {
      job.Duplicate = job.Output + " is the output of record " + std::to_string(earlier->second) +
                      " too; it is not written twice";
    }
    FJobs.push_back(std::move(job));
  }
  FCounts.Total = FJobs.size();
  FNextJob = 0;
  if (!FSettings.ManifestFile.empty())
    FManifest = std::make_unique<TManifest>(FSettings.ManifestFile, records);

  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
  const size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = FSettings.Workers > 0 ? static_cast<size_t>(FSettings.Workers) : processors;
  // With 8 wanted and 3 jobs this gives 3; with no jobs it still gives 1, for the definition
  // already made.
  const size_t workerCount = std::max<size_t>(1, std::min(wanted, FJobs.size()));
  // The other definitions are made here on the calling thread, before any worker starts.
  while (definitions.size() < workerCount)
    definitions.push_back(FFactory());
  std::vector<std::unique_ptr<TWorker>> workers;
  for (std::unique_ptr<IBatchDefinition>& definition : definitions)
    workers.push_back(std::make_unique<TWorker>(*this, records, std::move(definition)));

  // A batch killed before it could take its folders away left them to this one.
  wordproc::RemoveLeftTempFolders(TWorker::TempParent());
  // Declared before the threads start and destroyed after they are joined, so the answer is in
  // place for every report.
  const TReplaceOutputs replace;
  std::vector<std::thread> threads;
  // Starts at 1 because worker 0 runs on the calling thread below. The capture binds the worker
  // itself, not i, which changes while the threads run.
  for (size_t i = 1; i < workers.size(); ++i)
    threads.emplace_back([&worker = *workers[i]] { worker.Run(); });
  workers[0]->Run();
  for (std::thread& thread : threads)
    thread.join();
  // Released once no worker can call Finish any more, and before a failure leaves Run.
  FManifest.reset();
  if (FFailure)
    std::rethrow_exception(FFailure);
}

}  // namespace merivo::batch
