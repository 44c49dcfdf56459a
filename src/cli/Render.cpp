#include <merivo/cli/Render.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <merivo/api/DataFile.h>
#include <merivo/api/DocumentStats.h>
#include <merivo/api/OutputFile.h>
#include <merivo/api/ProblemText.h>
#include <merivo/api/ReportRun.h>
#include <merivo/api/StandardStreams.h>
#include <merivo/cli/Messages.h>
#include <merivo/cli/Progress.h>
#include <merivo/cli/RunFolder.h>
#include <merivo/framework/Dialogs.h>
#include <merivo/framework/SignalCleanup.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/framework/TerminalDialog.h>
#include <merivo/wordproc/docx/DocxFiles.h>

namespace merivo::cli {

namespace {

// Keeps an object until the process ends, never freed, where a leak checker still sees it.
void LeaveToTheSystem(const void* object) {
  static auto* const left = new std::vector<const void*>();
  left->push_back(object);
}

// Answers the question before an existing output is replaced: yes with --force,
// otherwise the terminal's answer, where the end of input means no; remembers a
// refusal. The spinner makes way for the question.
class TOverwriteQuestion {
 public:
  TOverwriteQuestion(bool force, TProgress& progress) {
    SetMessageDlgHandler([this, force, &progress](const std::string& message, TMsgDlgType type,
                                                  TMsgDlgButtons buttons) {
      if (force)
        return mrYes;
      progress.Stop();
      const TModalResult answer =
          AskOnTerminal(std::cin, std::cerr, OnOneLine(message), type, buttons);
      progress.Resume();
      FRefused = answer != mrYes;
      return FRefused ? mrNo : mrYes;
    });
  }
  ~TOverwriteQuestion() { SetMessageDlgHandler(nullptr); }
  bool Refused() const { return FRefused; }

 private:
  bool FRefused = false;
};

std::string Plural(int count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

void CheckUsage(const TRenderOptions& options, const TMerivo& report) {
  if (options.TemplateFile.empty() && report.Filename().empty())
    throw EUsageError("no template given");
  if (options.SaveFormFile.empty() && options.OutputFile.empty() && !options.PrintReport &&
      !options.ShowReport) {
    throw EUsageError("no output given: use -o FILE, --print or --show");
  }
  if (!options.SaveFormFile.empty() && !options.DataFile.empty()) {
    throw EUsageError(
        "a form file keeps no data: save the form without --data, and give --data with --form");
  }
}

// Where standard input or output stands in for a file: EUsageError for what cannot be
// done with them.
void CheckStreams(const TRenderOptions& options) {
  CheckInputUsedOnce(options);
  if (options.TemplateFile == kStandardStream && !options.SaveFormFile.empty())
    throw EUsageError(
        "--save-form needs the template as a file: a form cannot name standard input");
  const std::string& out = options.OutputFile;
  if (!options.Format.empty() && out.empty())
    throw EUsageError("--format names the format of -o -; give -o - or -o FILE");
  if (!options.Format.empty() && out != kStandardStream &&
      OutputExtension(out) != "." + options.Format) {
    throw EUsageError("--format " + options.Format + " does not match -o " + out);
  }
  if (out == kStandardStream)
    CheckOutputNotTerminal();
}

// Makes the report of options, whose template and output are files; toOutput: the output
// goes to standard output once it is written.
int Render(const TRenderOptions& options, bool toOutput) {
  const std::string& out = options.OutputFile;
  if (!out.empty())
    CheckOutputName(out);
  auto ownedRun = std::make_unique<TReportRun>(options);
  TReportRun& run = *ownedRun;
  TReportForm& form = run.Form();
  TMerivo& report = run.Report();
  CheckUsage(options, report);
  const std::shared_ptr<const TJsonData> data = ReadDataFile(options, report.Marks());
  if (data && !options.Quiet) {
    for (const std::string& warning : data->Warnings())
      PrintMessage("warning: " + warning);
  }
  run.Define(data);

  if (!options.SaveFormFile.empty()) {
    form.Save(options.SaveFormFile);
    if (!options.Quiet)
      PrintMessage("report definition written to " + options.SaveFormFile);
    return 0;
  }

  if (!out.empty()) {
    run.CheckOutput(out);
    if (FileExists(out) && !options.Force && !isatty(STDIN_FILENO))
      throw Exception(out + " already exists; use --force to replace it");
  }
  wordproc::RegisterDocxWordApplication();
  TProgress progress(!options.Quiet);
  TOverwriteQuestion question(options.Force, progress);
  if (!options.Quiet) {
    report.SetOnProblem([&progress](TObject*, const TWRProblem& problem) {
      progress.Stop();
      PrintMessage("warning: " + ProblemText(problem));
      progress.Resume();
    });
  }
  if (!options.Quiet) {
    form.SetOnWarning([&progress](const std::string& warning) {
      progress.Stop();
      PrintMessage("warning: " + warning);
      progress.Resume();
    });
  }
  progress.Start();
  run.Open();
  // The summary's counts walk the whole document: they are read only when printed, and
  // the unfilled tags only when printed or counted for --strict.
  const TDocumentStats before =
      options.Quiet ? TDocumentStats{}
                    : ReadDocumentStats(report.WordApp(), report.WordDoc(), report.Marks().Prefix);
  run.Fill();
  // The tags left are the run's to tell: the text of values holds none.
  TDocumentStats after;
  if (!options.Quiet) {
    after.Tags = report.LeftPrefixes();
    ReadTableStats(report.WordDoc(), after);
  }
  const std::vector<std::string> unfilled =
      options.Unfilled == TUnfilled::Blank || !options.Quiet || options.Strict
          ? run.Unfilled()
          : std::vector<std::string>();
  if (options.PrintReport)
    report.Print();
  if (options.ShowReport)
    report.ShowWord();
  if (!out.empty()) {
    run.Save(out);
    if (question.Refused())
      throw Exception(out + " already exists and was not replaced");
    if (toOutput)
      WriteToOutput(out);
  }
  // The process ends with the command, and the system takes back the memory of a large
  // document and of its datasets at once: they are left to it rather than freed node by
  // node and record by record.
  LeaveToTheSystem(new OleVariant(report.WordDoc()));
  report.Reset();
  progress.Stop();
  LeaveToTheSystem(ownedRun.release());

  const int unfilledCount = static_cast<int>(unfilled.size());
  const int problemCount = static_cast<int>(report.Problems().size());
  if (!options.Quiet) {
    for (const std::string& tag : unfilled)
      PrintMessage("unfilled tag " + tag);
    // Blanked tags are gone from the document without having been filled.
    const int blanked = options.Unfilled == TUnfilled::Blank ? unfilledCount : 0;
    const int filled = std::max(0, before.Tags - after.Tags - blanked);
    const std::string made = toOutput      ? "report written to standard output"
                             : out.empty() ? "report made"
                                           : out + " written";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", progress.ElapsedSeconds());
    PrintMessage(made + " in " + seconds + " s: " + Plural(filled, "tag") + " filled, " +
                 Plural(after.Tables, "table") + ", " + Plural(after.Rows, "row") + ", " +
                 std::to_string(unfilledCount) + " unfilled, " + Plural(problemCount, "problem"));
  }
  return options.Strict && unfilledCount + problemCount > 0 ? 3 : 0;
}

}  // namespace

int RunRender(const TRenderOptions& given) {
  InstallSignalCleanup();
  CheckStreams(given);
  const TRunFolder folder;
  TRenderOptions options = given;
  options.TemplateFile = TemplateFileFor(given.TemplateFile, folder.Path());
  const bool toOutput = given.OutputFile == kStandardStream;
  if (toOutput)
    options.OutputFile =
        folder.Path() + "/report." + (given.Format.empty() ? "docx" : given.Format);
  return NamingInput(options.TemplateFile, given.TemplateFile,
                     [&] { return Render(options, toOutput); });
}

}  // namespace merivo::cli
