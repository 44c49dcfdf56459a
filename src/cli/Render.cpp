#include "cli/Render.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/DocumentStats.h"
#include "cli/Messages.h"
#include "cli/OutputFile.h"
#include "cli/Progress.h"
#include "cli/ReportForm.h"
#include "cli/UnfilledTags.h"
#include "datasets/PoolQueryHandler.h"
#include "framework/Dialogs.h"
#include "framework/SignalCleanup.h"
#include "framework/SystemCalls.h"
#include "framework/TerminalDialog.h"
#include "wordproc/docx/DocxFiles.h"

namespace merivo::cli {

namespace {

// Registers the command's event handlers for the lifetime of a run.
class THandlerScope {
 public:
  THandlerScope(TPoolQueryHandler& pool, TUnfilledTags& unfilled) {
    Handlers().Register<void(TObject*, std::string, TDataSet*&)>(
        kPoolQueryHandler, [&pool](TObject* sender, std::string sql, TDataSet*& result) {
          pool(sender, std::move(sql), result);
        });
    Handlers().Register<void(TObject*, std::string&)>(
        kUnfilledTagHandler,
        [&unfilled](TObject* sender, std::string& tag) { unfilled.Handle(sender, tag); });
  }
  ~THandlerScope() {
    Handlers().Unregister(kPoolQueryHandler);
    Handlers().Unregister(kUnfilledTagHandler);
  }
};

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
      const TModalResult answer = AskOnTerminal(std::cin, std::cerr, message, type, buttons);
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
  if (report.Filename().empty())
    throw EUsageError("no template given");
  if (options.SaveFormFile.empty() && options.OutputFile.empty() && !options.PrintReport &&
      !options.ShowReport) {
    throw EUsageError("no output given: use -o FILE, --print or --show");
  }
}

}  // namespace

int RunRender(const TRenderOptions& options) {
  InstallSignalCleanup();
  const std::string& out = options.OutputFile;
  if (!out.empty())
    CheckOutputName(out);
  auto ownedForm = std::make_unique<TReportForm>();
  TReportForm& form = *ownedForm;
  // Set to the report's connection once the definition is complete.
  TPoolQueryHandler pool(nullptr);
  TUnfilledTags unfilled;
  THandlerScope handlers(pool, unfilled);
  if (!options.FormFile.empty())
    form.Load(options.FormFile);
  TMerivo& report = form.Report();
  form.Apply(options);
  CheckUsage(options, report);

  if (!options.SaveFormFile.empty()) {
    form.Save(options.SaveFormFile);
    if (!options.Quiet)
      std::fprintf(stderr, "merivo: report definition written to %s\n",
                   options.SaveFormFile.c_str());
    return 0;
  }

  if (!out.empty()) {
    CheckOutputPlace(out);
    if (FileExists(out) && !options.Force && !isatty(STDIN_FILENO))
      throw Exception(out + " already exists; use --force to replace it");
  }
  wordproc::RegisterDocxWordApplication();
  TProgress progress(!options.Quiet);
  TOverwriteQuestion question(options.Force, progress);
  if (!options.Quiet) {
    report.SetOnProblem([&progress](TObject*, const TWRProblem& problem) {
      progress.Stop();
      std::fprintf(stderr, "merivo: warning: %s\n", ProblemText(problem).c_str());
      progress.Resume();
    });
  }
  progress.Start();
  report.PreParse();
  if (TCustomConnection* database = form.Database())
    database->Open();
  pool = TPoolQueryHandler(form.Database());
  pool.SetEntryNames([&form](int index) { return form.PoolEntryName(index); });
  pool.SetMaxCells(options.PoolMaxCells);
  form.OpenDatasets();
  // The summary's counts walk the whole document: they are read only when printed, and
  // the unfilled tags only when printed or counted for --strict.
  const TDocumentStats before =
      options.Quiet ? TDocumentStats{}
                    : ReadDocumentStats(report.WordApp(), report.WordDoc(), report.Marks().Prefix);
  report.xParse();
  // The tags left are the run's to tell: the text of values holds none.
  TDocumentStats after;
  if (!options.Quiet) {
    after.Tags = report.LeftPrefixes();
    ReadTableStats(report.WordDoc(), after);
  }
  if (options.Unfilled == TUnfilled::Keep && report.Steps().Contains(rs70_OnTag) &&
      (!options.Quiet || options.Strict)) {
    unfilled.Keep(report.LeftTags());
  }
  if (options.PrintReport)
    report.Print();
  if (options.ShowReport)
    report.ShowWord();
  if (!out.empty()) {
    report.SaveDoc(out);
    if (question.Refused())
      throw Exception(out + " already exists and was not replaced");
  }
  // The process ends with the command, and the system takes back the memory of a large
  // document and of its datasets at once: they are left to it rather than freed node by
  // node and record by record.
  new OleVariant(report.WordDoc());
  report.Reset();
  progress.Stop();
  ownedForm.release();

  const int unfilledCount = static_cast<int>(unfilled.Tags().size());
  const int problemCount = static_cast<int>(report.Problems().size());
  if (!options.Quiet) {
    for (const std::string& tag : unfilled.Tags()) {
      std::fprintf(stderr, "merivo: unfilled tag %s\n", OnOneLine(tag).c_str());
    }
    // Blanked tags are gone from the document without having been filled.
    const int blanked = options.Unfilled == TUnfilled::Blank ? unfilledCount : 0;
    const int filled = std::max(0, before.Tags - after.Tags - blanked);
    std::fprintf(stderr, "merivo: %s in %.2f s: %s filled, %s, %s, %s, %s\n",
                 out.empty() ? "report made" : (out + " written").c_str(),
                 progress.ElapsedSeconds(), Plural(filled, "tag").c_str(),
                 Plural(after.Tables, "table").c_str(), Plural(after.Rows, "row").c_str(),
                 (std::to_string(unfilledCount) + " unfilled").c_str(),
                 Plural(problemCount, "problem").c_str());
  }
  return options.Strict && unfilledCount + problemCount > 0 ? 3 : 0;
}

}  // namespace merivo::cli
