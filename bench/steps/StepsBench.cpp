// Whole report runs through Parse, or through the render command, on templates that hold
// N of one construct: custom value tags, enumerator markers, conditional blocks, tags that
// no step fills. Each is run at two sizes a factor of ten apart; the time should grow
// linearly with N. Layout 0 puts each construct in a paragraph of its own, layout 1 puts
// them all in one paragraph.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include <merivo/cli/Render.h>
#include <merivo/core/Merivo.h>
#include "../support/BenchTemplates.h"

namespace merivo {
namespace {

bench::TBenchFolder& Folder() {
  static bench::TBenchFolder folder("steps");
  return folder;
}

// The text of N pieces, each made by piece(i), joined by separator.
std::string Joined(int count, const std::function<std::string(int)>& piece,
                   const std::string& separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += separator;
    text += piece(i);
  }
  return text;
}

// A template of the given text, typed into a new document once per name.
std::string WriteTemplate(const std::string& name, const std::string& text) {
  const std::string fileName = Folder().File(name + ".docx");
  bench::WriteTypedTemplate(fileName, text);
  return fileName;
}

std::string Separator(benchmark::State& state) {
  return state.range(1) == 0 ? "\r" : " ";
}

std::string Name(const std::string& what, benchmark::State& state) {
  return what + "-" + std::to_string(state.range(0)) + "-" + std::to_string(state.range(1));
}

// Parses the template with the steps given and checks the body's text of the report.
void RunReport(benchmark::State& state, const std::string& templatePath, TWRSteps steps,
               const std::function<void(TMerivo&)>& setUp, const std::string& expected) {
  for (auto _ : state) {
    state.PauseTiming();
    auto report = std::make_unique<TMerivo>(nullptr);
    report->SetFilename(templatePath);
    report->SetSteps(steps);
    setUp(*report);
    state.ResumeTiming();

    report->Parse();

    state.PauseTiming();
    const std::string text = report->WordDoc().Get("Content").Get("Text").AsString();
    if (text != expected)
      state.SkipWithError(("unexpected report: " + text.substr(0, 80)).c_str());
    report.reset();
    state.ResumeTiming();
  }
  state.counters["n"] = static_cast<double>(state.range(0));
}

// N custom values, each with its tag in the template once.
void BM_CustomValues(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string separator = Separator(state);
  const std::string templatePath =
      WriteTemplate(Name("values", state),
                    Joined(
                        count, [](int i) { return "<#V" + std::to_string(i) + ">."; }, separator));
  const std::string expected =
      Joined(
          count, [](int i) { return "value " + std::to_string(i) + "."; }, separator) +
      "\r";
  TStringList values;
  for (int i = 0; i < count; ++i)
    values.Add("V" + std::to_string(i) + "=value " + std::to_string(i));
  RunReport(
      state, templatePath, TWRSteps{rs10_CustTagValues},
      [&](TMerivo& report) { report.SetCustTagValues(&values); }, expected);
}
BENCHMARK(BM_CustomValues)
    ->ArgsProduct({{5000, 50000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// N enumerator markers of one group.
void BM_Enumerators(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string separator = Separator(state);
  const std::string templatePath = WriteTemplate(
      Name("numbers", state), Joined(
                                  count, [](int) { return "%N1+. item"; }, separator));
  const std::string expected =
      Joined(
          count, [](int i) { return std::to_string(i + 2) + ". item"; }, separator) +
      "\r";
  RunReport(
      state, templatePath, TWRSteps{rs60_Numerators}, [](TMerivo&) {}, expected);
}
BENCHMARK(BM_Enumerators)
    ->ArgsProduct({{6400, 64000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// N conditional blocks, true and false by turns.
void BM_Conditions(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string separator = Separator(state);
  const std::string templatePath = WriteTemplate(
      Name("conditions", state), Joined(
                                     count,
                                     [](int i) {
                                       return "%IF " + std::to_string(i % 2) + "%THENyes" +
                                              std::to_string(i) + "%ELSEno" + std::to_string(i) +
                                              "%ENDIF.";
                                     },
                                     separator));
  const std::string expected =
      Joined(
          count, [](int i) { return (i % 2 ? "yes" : "no") + std::to_string(i) + "."; },
          separator) +
      "\r";
  RunReport(
      state, templatePath, TWRSteps{rs50_Conditions}, [](TMerivo&) {}, expected);
}
BENCHMARK(BM_Conditions)
    ->ArgsProduct({{3200, 32000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Standard error goes to /dev/null for as long as it lives.
class TQuietErrors {
 public:
  TQuietErrors() : FSaved(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~TQuietErrors() {
    dup2(FSaved, STDERR_FILENO);
    close(FSaved);
  }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;

 private:
  int FSaved;
};

// N tags that no step fills, through the render command, which lists them on standard
// error: kept as written (range 2 = 0) or blanked by the tag step (1).
void BM_UnfilledTags(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TRenderOptions options;
  options.TemplateFile = WriteTemplate(
      Name("tags", state),
      Joined(
          count, [](int i) { return "<#T" + std::to_string(i) + ">."; }, Separator(state)));
  options.OutputFile = Folder().File("tags-report.docx");
  options.Force = true;
  options.Unfilled = state.range(2) == 0 ? TUnfilled::Keep : TUnfilled::Blank;
  for (auto _ : state) {
    TQuietErrors quiet;
    if (cli::RunRender(options) != 0)
      state.SkipWithError("the render command failed");
  }
  state.counters["n"] = count;
}
BENCHMARK(BM_UnfilledTags)
    ->ArgsProduct({{10000, 100000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace merivo
