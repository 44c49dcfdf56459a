#include <CLI/CLI.hpp>

#include <algorithm>

#include <merivo/api/DataFile.h>
#include <merivo/api/ErrorText.h>
#include <merivo/api/OutputFile.h>
#include <merivo/api/ProblemText.h>
#include <merivo/api/ReportArgs.h>
#include <merivo/api/ReportRun.h>
#include <merivo/framework/Dialogs.h>
#include <merivo/merivo.h>
#include <merivo/word/TemplateFile.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/Warnings.h>

namespace merivo {

namespace {

// The options of `merivo render` that describe a report, declared by the command's own
// code, so that every such option is one of the facade's. Left out: those of the
// command's terminal output (--quiet, --strict), and the environment (MERIVO_DB), which a
// library does not read behind its host's back.
class TOptionParser {
 public:
  TOptionParser() {
    FArgs.Define(FApp, FOptions);
    for (const char* commandOnly : {"--quiet", "--strict"})
      FApp.remove_option(FApp.get_option(commandOnly));
    for (CLI::Option* option : FApp.get_options())
      option->envname("");
  }

  // The option of that long name; Error when the report has none.
  const CLI::Option& Find(const std::string& name) const {
    const CLI::Option* option =
        name.empty() || name[0] == '-' ? nullptr : FApp.get_option_no_throw("--" + name);
    if (!option)
      throw Error("unknown render option \"" + name + "\"");
    return *option;
  }

  // The options of the arguments ("--NAME=VALUE", in order); Error for one that cannot
  // be used.
  TRenderOptions Read(const std::vector<std::string>& arguments) {
    try {
      // CLI11 takes the arguments last first.
      FApp.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
      FArgs.Finish(FApp, FOptions);
    } catch (const std::exception& e) {
      throw Error(e.what());
    }
    return FOptions;
  }

 private:
  CLI::App FApp;
  TRenderOptions FOptions;
  TReportArgs FArgs;
};

// "--NAME=VALUE", which CLI11 reads for options and flags alike.
std::string Argument(const std::string& name, const std::string& value) {
  return "--" + name + "=" + value;
}

// "--NAME=KEY=VALUE"; Error for a key that would not stay whole.
std::string Assignment(const std::string& name, const std::string& key, const std::string& value) {
  if (key.find('=') != std::string::npos)
    throw Error("--" + name + " " + key + ": a name cannot hold \"=\"");
  return Argument(name, key + "=" + value);
}

// While it lives, the calling thread replaces outputs without asking and keeps the word
// processor's warnings in problems.
class TThreadAnswers {
 public:
  explicit TThreadAnswers(std::vector<std::string>& problems) {
    SetThreadMessageDlgHandler(
        [](const std::string&, TMsgDlgType, TMsgDlgButtons) { return mrYes; });
    wordproc::SetThreadWarningHandler(
        [&problems](const std::string& warning) { problems.push_back(warning); });
  }
  ~TThreadAnswers() {
    SetThreadMessageDlgHandler(nullptr);
    wordproc::SetThreadWarningHandler(nullptr);
  }
  TThreadAnswers(const TThreadAnswers&) = delete;
  TThreadAnswers& operator=(const TThreadAnswers&) = delete;
};

void RegisterWordProcessor() {
  static const bool registered = [] {
    wordproc::RegisterDocxWordApplication();
    return true;
  }();
  (void)registered;
}

}  // namespace

Report::Report(std::string templateFile) : FTemplate(std::move(templateFile)) {
  try {
    CheckTemplateFile(FTemplate);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
}

void Report::Set(const std::string& name, const std::string& value) {
  const std::string argument = Assignment("set", name, value);
  TOptionParser().Read({argument});
  FArguments.push_back(argument);
}

void Report::Data(const std::string& jsonText) {
  std::erase_if(FArguments, [](const std::string& earlier) {
    return earlier.starts_with(Argument("data", ""));
  });
  FData = jsonText;
}

void Report::Database(const std::string& database) {
  Option("db", database);
}

void Report::Dataset(const std::string& name, const std::string& sql) {
  const std::string argument = Assignment("dataset", name, sql);
  TOptionParser().Read({argument});
  FArguments.push_back(argument);
}

void Report::Option(const std::string& name, const std::string& value) {
  TOptionParser parser;
  const CLI::Option& option = parser.Find(name);
  const std::string argument = Argument(name, value);
  parser.Read({argument});
  // An option of one value takes the later one.
  if (option.get_items_expected_max() <= 1) {
    const std::string given = Argument(name, "");
    std::erase_if(FArguments,
                  [&](const std::string& earlier) { return earlier.starts_with(given); });
  }
  // A data file takes the place of JSON data given as text.
  if (name == "data")
    FData.clear();
  FArguments.push_back(argument);
}

Result Report::Save(const std::string& outputFile) const {
  try {
    TRenderOptions options = TOptionParser().Read(FArguments);
    options.TemplateFile = FTemplate;
    CheckOutputName(outputFile);
    Result result;
    const TThreadAnswers answers(result.Problems);
    TReportRun run(options);
    const TWRMarks& marks = run.Report().Marks();
    const std::shared_ptr<const TJsonData> data =
        FData.empty() ? ReadDataFile(options, marks)
                      : TJsonData::Read(FData, "JSON data", DataMarks(options, marks));
    if (data)
      result.Problems.insert(result.Problems.end(), data->Warnings().begin(),
                             data->Warnings().end());
    run.Define(data);
    run.CheckOutput(outputFile);
    RegisterWordProcessor();
    run.Report().SetOnProblem([&result](TObject*, const TWRProblem& problem) {
      result.Problems.push_back(ProblemText(problem));
    });
    run.Form().SetOnWarning(
        [&result](const std::string& warning) { result.Problems.push_back(warning); });
    run.Open();
    run.Fill();
    result.Unfilled = run.Unfilled();
    run.Save(outputFile);
    return result;
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throw Error(ErrorText(e, "making the report"));
  }
}

}  // namespace merivo
