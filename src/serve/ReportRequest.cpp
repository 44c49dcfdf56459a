#include <merivo/serve/ReportRequest.h>

#include <nlohmann/json.hpp>

#include <merivo/api/DocumentStats.h>
#include <merivo/api/ProblemText.h>
#include <merivo/api/ReportForm.h>
#include <merivo/api/UnfilledTags.h>
#include <merivo/cli/Messages.h>
#include <merivo/datasets/PoolQueryHandler.h>
#include <merivo/datasets/Query.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/AtomicFile.h>

namespace merivo::serve {

namespace {

using nlohmann::json;

// Nesting deeper than this is refused before it is built.
constexpr int kMaxDepth = 64;

// What the handlers of the calling thread's report use.
struct TCurrentReport {
  TPoolQueryHandler* Pool = nullptr;
  TUnfilledTags* Unfilled = nullptr;
};

TCurrentReport& Current() {
  thread_local TCurrentReport current;
  return current;
}

// The body's top-level members that are values: texts as they are, numbers in their
// JSON text, booleans "True" and "False", null empty; each with its typed value for the
// parameters of queries.
struct TBodyValue {
  std::string Name;
  std::string Text;
  TFieldValue Value;
};

std::vector<TBodyValue> BodyValues(const std::string& body) {
  if (Trim(body).empty())
    return {};
  json data;
  try {
    data = json::parse(body, [](int depth, json::parse_event_t, json&) {
      if (depth > kMaxDepth)
        throw EBadRequest("the body nests deeper than " + std::to_string(kMaxDepth) + " levels");
      return true;
    });
  } catch (const json::exception& e) {
    throw EBadRequest(std::string("the body is not JSON: ") + e.what());
  }
  if (!data.is_object())
    throw EBadRequest("the body is not a JSON object");
  std::vector<TBodyValue> values;
  for (const auto& [name, value] : data.items()) {
    if (name.empty() || name.find('=') != std::string::npos)
      throw EBadRequest("the key \"" + cli::OnOneLine(name) + "\" cannot name a value");
    TBodyValue item{name, "", std::monostate{}};
    if (value.is_string()) {
      item.Text = value.get<std::string>();
      item.Value = item.Text;
    } else if (value.is_boolean()) {
      item.Text = value.get<bool>() ? "True" : "False";
      item.Value = value.get<bool>();
    } else if (value.is_number_integer()) {
      item.Text = value.dump();
      item.Value = value.get<int64_t>();
    } else if (value.is_number()) {
      item.Text = value.dump();
      item.Value = value.get<double>();
    } else if (!value.is_null()) {
      throw EBadRequest("the value of \"" + cli::OnOneLine(name) +
                        "\" is no text, number, boolean or null");
    }
    values.push_back(std::move(item));
  }
  return values;
}

// Gives the report thread the handlers of its report for as long as it lives.
class TCurrentScope {
 public:
  TCurrentScope(TPoolQueryHandler& pool, TUnfilledTags& unfilled) {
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
      kPoolQueryHandler, [](TObject* sender, std::string sql, TDataSet*& result) {
        (*Current().Pool)(sender, std::move(sql), result);
      });
  Handlers().Register<void(TObject*, std::string&)>(
      kUnfilledTagHandler,
      [](TObject* sender, std::string& tag) { Current().Unfilled->Handle(sender, tag); });
}

TReportHandlers::~TReportHandlers() {
  Handlers().Unregister(kPoolQueryHandler);
  Handlers().Unregister(kUnfilledTagHandler);
}

TReport MakeReport(const TReportRequest& request, const TServeOptions& options,
                   const std::string& folder) {
  const std::vector<TBodyValue> values = BodyValues(request.Body);
  TRenderOptions render;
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
  for (const TBodyValue& value : values)
    render.Values.push_back(value.Name + "=" + value.Text);

  const TTempScope temp(folder);
  TReportForm form;
  if (request.FormFile) {
    form.Load(*request.FormFile);
    if (form.Database() && options.DatabaseFile.empty()) {
      throw Exception("the report definition " + *request.FormFile +
                      " needs a database, and the service has none (--db)");
    }
  }
  form.Apply(render);
  TMerivo& report = form.Report();
  TPoolQueryHandler pool(nullptr);
  TUnfilledTags unfilled;
  const TCurrentScope current(pool, unfilled);

  report.PreParse();
  if (TCustomConnection* database = form.Database()) {
    database->Open();
    // The request's values are the parameters :NAME of every query of the definition.
    TWRDatasets& datasets = report.DataSetList();
    for (int i = 0; i < datasets.Count(); ++i) {
      if (auto* query = dynamic_cast<TCustomQuery*>(datasets.GetDsItem(i)->Dataset)) {
        for (const TBodyValue& value : values)
          query->Params().SetValue(value.Name, value.Value);
      }
    }
  }
  pool = TPoolQueryHandler(form.Database());
  pool.SetEntryNames([&form](int index) { return form.PoolEntryName(index); });
  pool.SetMaxCells(options.PoolMaxCells);
  pool.SetMaxBytes(options.PoolMaxBytes);
  form.OpenDatasets();
  report.xParse();
  unfilled.AfterRun(report, options.Unfilled);
  const std::string out = folder + "/report.docx";
  report.SaveDoc(out);
  TReport result;
  result.Document = wordproc::ReadWholeFile(out);
  result.Unfilled = unfilled.Tags();
  for (const TWRProblem& problem : report.Problems())
    result.Problems.push_back(ProblemText(problem));
  report.Reset();
  return result;
}

}  // namespace merivo::serve
