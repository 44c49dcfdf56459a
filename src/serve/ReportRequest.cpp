#include "serve/ReportRequest.h"

#include "batch/ReportDatasets.h"
#include "cli/DataFile.h"
#include "cli/Messages.h"
#include "cli/ReportForm.h"
#include "cli/UnfilledTags.h"
#include "datasets/PoolQueryHandler.h"
#include "datasets/Query.h"
#include "framework/SystemCalls.h"
#include "wordproc/docx/AtomicFile.h"

namespace merivo::serve {

namespace {

// What the handlers of the calling thread's report use.
struct TCurrentReport {
  TPoolQueryHandler* Pool = nullptr;
  cli::TUnfilledTags* Unfilled = nullptr;
};

TCurrentReport& Current() {
  thread_local TCurrentReport current;
  return current;
}

// The JSON data of the body, read as --data reads a file; null for a body of nothing but
// white space. EBadRequest "request body: line L, column C: ..." for one that cannot be
// used.
std::shared_ptr<const TJsonData> RequestData(const std::string& body,
                                             const cli::TRenderOptions& options,
                                             const TWRMarks& marks) {
  if (Trim(body).empty())
    return nullptr;
  try {
    return cli::ReadData(body, "request body", options, marks);
  } catch (const Exception& e) {
    throw EBadRequest(e.what());
  }
}

// The data's top-level values, as JSON types them, are the parameters :NAME of every query
// of the definition (a custom value would give their text).
void BindRequestValues(TMerivo& report, const TJsonData& data) {
  TWRDatasets& datasets = report.DataSetList();
  for (int i = 0; i < datasets.Count(); ++i) {
    if (auto* query = dynamic_cast<TCustomQuery*>(datasets.GetDsItem(i)->Dataset)) {
      for (const TJsonValue& value : data.Values())
        query->Params().SetValue(value.Name, value.Value);
    }
  }
}

// The options of render that the service's own give a request's report.
cli::TRenderOptions RenderOptions(const TReportRequest& request, const TServeOptions& options) {
  cli::TRenderOptions render;
  render.TemplateFile = request.TemplateFile;
  render.DatabaseFile = options.DatabaseFile;
  render.ImageDirs = options.ImageDirs;
  render.Locale = options.Locale;
  render.Unfilled = options.Unfilled;
  render.PoolMaxCells = options.PoolMaxCells;
  render.PoolMaxBytes = options.PoolMaxBytes;
  // A query runs no longer than the request may.
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(
                        request.Deadline - std::chrono::steady_clock::now())
                        .count() +
                    1;
  render.QueryTimeLimit = std::max<int>(
      1, static_cast<int>(std::min<long long>(left, options.QueryTimeLimit.value_or(left))));
  return render;
}

// Gives the report thread the handlers of its report for as long as it lives.
class TCurrentScope {
 public:
  TCurrentScope(TPoolQueryHandler& pool, cli::TUnfilledTags& unfilled) {
    Current() = {&pool, &unfilled};
  }
  ~TCurrentScope() { Current() = {}; }
};

// Gives the calling thread the temporary folder of the request for as long as it lives.
class TTempScope {
 public:
  explicit TTempScope(const std::string& folder) { SetThreadTempPath(folder); }
  ~TTempScope() { SetThreadTempPath(""); }
};

}  // namespace

TReportHandlers::TReportHandlers() {
  Handlers().Register<void(TObject*, std::string, TDataSet*&)>(
      cli::kPoolQueryHandler, [](TObject* sender, std::string sql, TDataSet*& result) {
        (*Current().Pool)(sender, std::move(sql), result);
      });
  Handlers().Register<void(TObject*, std::string&)>(
      cli::kUnfilledTagHandler,
      [](TObject* sender, std::string& tag) { Current().Unfilled->Handle(sender, tag); });
}

TReportHandlers::~TReportHandlers() {
  Handlers().Unregister(cli::kPoolQueryHandler);
  Handlers().Unregister(cli::kUnfilledTagHandler);
}

TReport MakeReport(const TReportRequest& request, const TServeOptions& options,
                   const std::string& folder) {
  const cli::TRenderOptions render = RenderOptions(request, options);
  const TTempScope temp(folder);
  cli::TReportForm form;
  if (request.FormFile) {
    form.Load(*request.FormFile);
    if (form.Database() && options.DatabaseFile.empty()) {
      throw Exception("the report definition " + *request.FormFile +
                      " needs a database, and the service has none (--db)");
    }
  }
  TMerivo& report = form.Report();
  const std::shared_ptr<const TJsonData> data = RequestData(request.Body, render, report.Marks());
  form.Apply(render, data);
  TPoolQueryHandler pool(nullptr);
  cli::TUnfilledTags unfilled;
  const TCurrentScope current(pool, unfilled);

  report.PreParse();
  form.OpenDatabase();
  if (data)
    BindRequestValues(report, *data);
  pool = form.PoolHandler(render);
  {
    const batch::TReportReading reading(form.Database());
    form.OpenDatasets();
    report.xParse();
  }
  unfilled.AfterRun(report, options.Unfilled);
  const std::string out = folder + "/report.docx";
  report.SaveDoc(out);
  TReport result;
  result.Document = wordproc::ReadWholeFile(out);
  result.Unfilled = unfilled.Tags();
  if (data)
    result.Problems = data->Warnings();
  for (const TWRProblem& problem : report.Problems())
    result.Problems.push_back(cli::ProblemText(problem));
  report.Reset();
  return result;
}

}  // namespace merivo::serve
