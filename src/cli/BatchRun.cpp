#include <merivo/cli/BatchRun.h>

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include <merivo/api/DataFile.h>
#include <merivo/api/OutputFile.h>
#include <merivo/api/ProblemText.h>
#include <merivo/api/ReportRun.h>
#include <merivo/api/StandardStreams.h>
#include <merivo/cli/BatchProgress.h>
#include <merivo/cli/Messages.h>
#include <merivo/cli/RunFolder.h>
#include <merivo/wordproc/docx/DocxFiles.h>

namespace merivo::cli {

namespace {

// A worker's report definition: a run of the options of its own, with its own pool
// results and unfilled tags; the JSON data of --data is read by the first and shared.
class TFormDefinition : public batch::IBatchDefinition {
 public:
  TFormDefinition(const TRenderOptions& options,
                  const std::function<void(const std::string&)>& warn,
                  std::shared_ptr<const TJsonData>& data)
      : FRun(options) {
    if (!data && (data = ReadDataFile(options, FRun.Report().Marks()))) {
      for (const std::string& warning : data->Warnings())
        warn(warning);
    }
    FRun.Define(data);
    FRun.Form().SetOnWarning(warn);
  }

  TMerivo& Report() override { return FRun.Report(); }
  TCustomConnection* Database() override { return FRun.Form().Database(); }
  void BeginReport(const batch::TDrivingRecords& records, size_t position) override {
    FRun.Begin();
    PlaceJsonData(records, position);
  }
  TInputFiles InputFiles() override { return FRun.InputFiles(); }
  std::vector<std::string> UnfilledTags() override { return FRun.Unfilled(); }

 private:
  // A record the driving query read from the tables of JSON data carries its element's
  // _row: the element's dataset stands at it, its masters at the elements it belongs to,
  // so that its details are the element's own.
  void PlaceJsonData(const batch::TDrivingRecords& records, size_t position) {
    TJsonDataSets* dataSets = FRun.Form().JsonDataSets();
    if (!dataSets || !FRun.Form().OnJsonTables())
      return;
    const std::vector<batch::TRecordField>& fields = records.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (!SameText(fields[i].Name, "_row"))
        continue;
      if (const auto* row = std::get_if<int64_t>(&records.Values(position)[i]))
        dataSets->Place(*row);
      return;
    }
  }

  TReportRun FRun;
};

// Runs the batch of options, whose template is a file; stopSignal: the signal that stopped
// it, or 0.
int Batch(const TRenderOptions& options, const batch::TBatchSettings& settings, int& stopSignal) {
  if (options.TemplateFile.empty() && options.FormFile.empty())
    throw EUsageError("no template given");
  if (settings.RecordName.empty())
    throw EUsageError("no driving query given: use --each NAME=SQL");
  if (settings.OutputPattern.empty())
    throw EUsageError("no output given: use -o PATTERN");
  CheckOutputName(settings.OutputPattern);
  batch::TBatch::StopOnSignals();
  wordproc::RegisterDocxWordApplication();
  // The databases' warnings, each told once however many workers meet it.
  std::mutex warnedLock;
  std::set<std::string> warned;
  TBatchProgress* shown = nullptr;
  const std::function<void(const std::string&)> warn = [&](const std::string& warning) {
    const std::lock_guard<std::mutex> guard(warnedLock);
    if (shown && warned.insert(warning).second)
      shown->Print("warning: " + warning);
  };
  std::shared_ptr<const TJsonData> data;
  batch::TBatch run(settings, [&options, &warn, &data] {
    return std::make_unique<TFormDefinition>(options, warn, data);
  });
  TBatchProgress progress(run.Counts(), !options.Quiet);
  if (!options.Quiet)
    shown = &progress;
  // Each kind of problem is told once for each story, with the first record that met it.
  std::set<std::string> told;
  const std::string everyOne = settings.ManifestFile.empty() ? "a --manifest would list every one"
                                                             : "the manifest lists every one";
  run.SetOnRecord([&](const batch::TRecordResult& result) {
    if (options.Quiet)
      return;
    if (result.Status == batch::TRecordStatus::Failed) {
      progress.Print("record " + std::to_string(result.Position) + " (" + result.Output +
                     ") failed: " + result.Error);
    }
    for (const TWRProblem& problem : result.Problems) {
      if (told.insert(problem.Problem + " in " + problem.Story).second) {
        progress.Print("warning: " + ProblemText(problem) + " (record " +
                       std::to_string(result.Position) + "; " + everyOne + ")");
      }
    }
  });
  progress.Start();
  try {
    run.Run();
  } catch (const batch::EBatchUsage& e) {
    throw EUsageError(e.what());
  }
  progress.Stop();

  const batch::TBatchCounts& counts = run.Counts();
  stopSignal = batch::TBatch::StopSignal();
  if (!options.Quiet) {
    std::string stopped;
    if (stopSignal != 0) {
      stopped = ", stopped by " + std::string(sigabbrev_np(stopSignal) ? "SIG" : "signal ") +
                (sigabbrev_np(stopSignal) ? sigabbrev_np(stopSignal) : std::to_string(stopSignal)) +
                " with " + std::to_string(counts.Total - counts.Done()) + " not begun";
    }
    std::fprintf(stderr,
                 "merivo: batch of %zu record%s in %.2f s: %zu made, %zu skipped, %zu failed, "
                 "%zu unfilled, %zu problem%s%s\n",
                 counts.Total.load(), counts.Total == 1 ? "" : "s", progress.ElapsedSeconds(),
                 counts.Made.load(), counts.Skipped.load(), counts.Failed.load(),
                 counts.Unfilled.load(), counts.Problems.load(), counts.Problems == 1 ? "" : "s",
                 stopped.c_str());
  }
  if (counts.Failed > 0)
    return 1;
  return options.Strict && counts.Unfilled + counts.Problems > 0 ? 3 : 0;
}

}  // namespace

int RunBatch(const TRenderOptions& given, const batch::TBatchSettings& settings) {
  CheckInputUsedOnce(given);
  int stopSignal = 0;
  int status = 0;
  {
    // Only a template from standard input needs a folder beside the workers' own.
    std::optional<TRunFolder> folder;
    if (given.TemplateFile == kStandardStream)
      folder.emplace();
    TRenderOptions options = given;
    options.TemplateFile = TemplateFileFor(given.TemplateFile, folder ? folder->Path() : "");
    status = NamingInput(options.TemplateFile, given.TemplateFile,
                         [&] { return Batch(options, settings, stopSignal); });
  }
  if (stopSignal != 0) {
    // Everything begun is finished: end as the signal would have ended the process.
    ::signal(stopSignal, SIG_DFL);
    ::raise(stopSignal);
  }
  return status;
}

}  // namespace merivo::cli
