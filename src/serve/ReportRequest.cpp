#include <merivo/serve/ReportRequest.h>

#include <algorithm>

#include <merivo/api/DataFile.h>
#include <merivo/api/ProblemText.h>
#include <merivo/api/ReportRun.h>
#include <merivo/datasets/Query.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/AtomicFile.h>

namespace merivo::serve {

namespace {

// The JSON data of the body, read as --data reads a file; null for a body of nothing but
// white space. EBadRequest "request body: line L, column C: ..." for one that cannot be
// used.
std::shared_ptr<const TJsonData> RequestData(const std::string& body, const TRenderOptions& options,
                                             const TWRMarks& marks) {
  if (Trim(body).empty())
    return nullptr;
  try {
    return TJsonData::Read(body, "request body", DataMarks(options, marks));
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
TRenderOptions RenderOptions(const TReportRequest& request, const TServeOptions& options) {
  TRenderOptions render;
  render.TemplateFile = request.TemplateFile;
  render.FormFile = request.FormFile.value_or("");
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

// Gives the calling thread the temporary folder of the request for as long as it lives.
class TTempScope {
 public:
  explicit TTempScope(const std::string& folder) { SetThreadTempPath(folder); }
  ~TTempScope() { SetThreadTempPath(""); }
};

}  // namespace

TReport MakeReport(const TReportRequest& request, const TServeOptions& options,
                   const std::string& folder) {
  const TRenderOptions render = RenderOptions(request, options);
  const TTempScope temp(folder);
  TReportRun run(render);
  if (run.Form().Database() && options.DatabaseFile.empty()) {
    throw Exception("the report definition " + render.FormFile +
                    " needs a database, and the service has none (--db)");
  }
  TMerivo& report = run.Report();
  const std::shared_ptr<const TJsonData> data = RequestData(request.Body, render, report.Marks());
  run.Define(data);
  if (data)
    BindRequestValues(report, *data);
  run.Open();
  run.Fill();
  TReport result;
  result.Unfilled = run.Unfilled();
  const std::string out = folder + "/report.docx";
  run.Save(out);
  result.Document = wordproc::ReadWholeFile(out);
  if (data)
    result.Problems = data->Warnings();
  for (const TWRProblem& problem : report.Problems())
    result.Problems.push_back(ProblemText(problem));
  report.Reset();
  return result;
}

}  // namespace merivo::serve
