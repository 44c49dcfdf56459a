/*
 * Holds the definition of one report as components under a root data module, and lays the render
 * options over it. The constructor makes an empty definition and Load puts one read from a form
 * file in its place; FReport, FDatabase and FJsonTables are plain pointers into that tree. Apply
 * then sets the database, the JSON data, the bound queries and the values, in an order that
 * decides which source wins. Opening the database and the datasets comes after Apply, which may
 * still create or redirect them.
 */
#include <merivo/api/ReportForm.h>

#include <merivo/api/ValuesFile.h>
#include <merivo/batch/ReportDatasets.h>
#include <merivo/datasets/DataSetClasses.h>
#include <merivo/datasets/PgConnection.h>
#include <merivo/datasets/PgConnectionString.h>
#include <merivo/datasets/Query.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

namespace {

struct TStepName {
  const char* Name;
  TWRStepItem Step;
};

// ParseSteps gathers a set, so the order of this table has no effect on it. The names are spelled
// out again in its error message and in the help of --steps, which must change along with the
// table.
constexpr TStepName kStepNames[] = {
    {"values", rs10_CustTagValues}, {"datasets", rs20_DatasetList},  {"tables", rs30_FillTables},
    {"pool", rs40_DataPool},        {"conditions", rs50_Conditions}, {"numbers", rs60_Numerators},
    {"tags", rs70_OnTag},
};

// The classes a report definition's form file may name.
void RegisterFormClasses() {
  // The initializer of a local static runs once, even when several threads make their first form
  // together.
  static const bool registered = [] {
    RegisterDataSetClasses();
    RegisterClass({"TMerivo", [](TComponent* owner) { return new TMerivo(owner); }});
    return true;
  }();
  (void)registered;
}

}  // namespace

// Empty names are skipped, so "values,,tags" gives two steps and an empty list gives an empty set.
// In "values, tags" the first comma is at 6; the second search starts at 7, finds none and takes "
// tags" up to the end, 12, which is trimmed.
TWRSteps ParseSteps(const std::string& list) {
  TWRSteps steps;
  size_t start = 0;
  while (start <= list.size()) {
    // The minimum turns "not found" into the size of the list, so start becomes size + 1 and the
    // loop ends. Adding 1 to npos would wrap to 0 and begin again.
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = Trim(list.substr(start, comma - start));
    start = comma + 1;
    if (name.empty())
      continue;
    bool known = false;
    for (const TStepName& step : kStepNames) {
      if (SameText(name, step.Name)) {
        steps.Include(step.Step);
        known = true;
      }
    }
    if (!known) {
      throw EUsageError(
          "unknown step \"" + name +
          "\" in --steps (known: values,datasets,tables,pool,conditions,numbers,tags)");
    }
  }
  return steps;
}

// The classes are registered here so that a later Load can create them by name.
TReportForm::TReportForm() : FRoot(std::make_unique<TDataModule>(nullptr)) {
  RegisterFormClasses();
  FRoot->SetName("ReportDefinition");
  FReport = new TMerivo(FRoot.get());
  FReport->SetName("Report");
}

// The file is read into a separate root, so a failed read leaves the present definition alone.
// Moving the new root in destroys the old one, and FindComponents fills only null pointers, so
// both must be cleared first.
void TReportForm::Load(const std::string& fileName) {
  auto root = std::make_unique<TDataModule>(nullptr);
  ReadComponentFile(fileName, *root);
  FRoot = std::move(root);
  FReport = nullptr;
  FDatabase = nullptr;
  FindComponents(fileName);
}

// The first report and the first connection in component order are taken. A form may lack a
// connection, but not a report.
void TReportForm::FindComponents(const std::string& fileName) {
  for (int i = 0; i < FRoot->ComponentCount(); ++i) {
    TComponent* component = FRoot->Components(i);
    if (auto* report = dynamic_cast<TMerivo*>(component); report && !FReport)
      FReport = report;
    if (auto* db = dynamic_cast<TCustomConnection*>(component); db && !FDatabase)
      FDatabase = db;
  }
  if (!FReport)
    throw Exception(fileName + ": the form holds no TMerivo component");
}

void TReportForm::Save(const std::string& fileName) {
  WriteComponentFile(fileName, *FRoot);
}

// A connection the form already has is kept and given the new target, so that what refers to it
// follows.
void TReportForm::SetDatabase(const std::string& database) {
  const bool postgres = IsPgConnectionString(database);
  auto* pg = dynamic_cast<TPgConnection*>(FDatabase);
  auto* sqlite = dynamic_cast<TSQLiteConnection*>(FDatabase);
  // Both casts give null when there is no connection, hence the test of FDatabase first. A
  // PostgreSQL string over a SQLite connection leaves pg null and is refused.
  if (FDatabase && (postgres ? !pg : !sqlite)) {
    throw EUsageError(
        "--db (or MERIVO_DB) gives a " + std::string(postgres ? "PostgreSQL" : "SQLite") +
        " database, but the form's connection " + FDatabase->Name() + " is of the other kind");
  }
  if (!FDatabase) {
    // The chained assignment also sets pg or sqlite, which the last branch uses.
    if (postgres)
      FDatabase = pg = new TPgConnection(FRoot.get());
    else
      FDatabase = sqlite = new TSQLiteConnection(FRoot.get());
    FDatabase->SetName("Database");
  }
  if (pg)
    pg->SetConnectionString(database);
  else
    sqlite->SetDatabaseName(database);
}

void TReportForm::BindDataset(const std::string& name, const std::string& sql) {
  if (!FDatabase)
    throw EUsageError("--dataset " + name +
                      " needs a database: give --db FILE, or --data for SQL over JSON data");
  TWRDatasets& list = FReport->DataSetList();
  TWRDSItem* item = nullptr;
  for (int i = 0; i < list.Count() && !item; ++i) {
    if (list.GetDsItem(i)->DSName() == UpperCase(name))
      item = list.GetDsItem(i);
  }
  if (!item) {
    item = static_cast<TWRDSItem*>(list.Add());
    item->SetDsName(name);
  }
  // A query already bound is kept and only gets new SQL; a dataset of another kind gives null here
  // and is replaced by a query.
  auto* query = dynamic_cast<TCustomQuery*>(item->Dataset);
  if (!query) {
    query = FDatabase->NewQuery(FRoot.get());
    // Takes the first free name: with Query1 and Query2 in the form, the new one is Query3.
    for (int n = 1;; ++n) {
      const std::string componentName = "Query" + std::to_string(n);
      if (!FRoot->FindComponent(componentName)) {
        query->SetName(componentName);
        break;
      }
    }
    item->Dataset = query;
  }
  // This also moves a query found in the form to FDatabase, if it was tied to another connection.
  query->SetConnection(FDatabase);
  query->SQL().SetText(sql);
}

// The JSON tables serve as the database only when neither the form nor --db gave one; the datasets
// of the data are bound in either case.
void TReportForm::BindData(const std::shared_ptr<const TJsonData>& data) {
  if (!FDatabase) {
    auto* tables = new TSQLiteConnection(FRoot.get());
    tables->SetName("JsonTables");
    tables->SetImage(data->Tables());
    FDatabase = FJsonTables = tables;
  }
  FJsonDataSets = std::make_unique<TJsonDataSets>(data, FRoot.get());
  for (TJsonDataSet* dataSet : FJsonDataSets->Items())
    batch::BindDataset(*FReport, dataSet->Node().Name(), dataSet);
}

void TReportForm::Apply(const TRenderOptions& options,
                        const std::shared_ptr<const TJsonData>& data) {
  TMerivo& report = *FReport;
  if (!options.TemplateFile.empty())
    report.SetFilename(options.TemplateFile);
  if (!options.DatabaseFile.empty())
    SetDatabase(options.DatabaseFile);
  if (data)
    BindData(data);
  // This follows SetDatabase and BindData so that connections they have just created become
  // read-only as well.
  ForEachConnection([&](TCustomConnection& connection) {
    connection.SetReadOnly(true);
    if (options.QueryTimeLimit)
      connection.SetQueryTimeLimit(*options.QueryTimeLimit);
  });
  // Bound after the JSON data, so that a --dataset replaces a JSON dataset of the same name.
  for (const auto& [name, sql] : options.Datasets)
    BindDataset(name, sql);

  // The first line carrying a name gives its value: the later --set before the
  // earlier, every --set before the values file, and those before the definition's own.
  std::vector<std::string> lines(options.Values.rbegin(), options.Values.rend());
  if (!options.ValuesFile.empty()) {
    const std::vector<std::string> fileLines = ReadValuesFile(options.ValuesFile);
    lines.insert(lines.end(), fileLines.begin(), fileLines.end());
  }
  if (data) {
    const std::vector<std::string> dataLines = data->ValueLines();
    lines.insert(lines.end(), dataLines.begin(), dataLines.end());
  }
  // Inserting at i puts the lines ahead of the definition's own and keeps their order: --set A=1
  // --set A=2 over a definition with A=0 gives A=2, A=1, A=0.
  for (size_t i = 0; i < lines.size(); ++i) {
    report.CustTagValues().Insert(static_cast<int>(i), lines[i]);
  }

  for (const std::string& folder : options.ImageDirs)
    report.ImageDirs().Add(folder);
  if (options.Prefix)
    report.Marks().Prefix = *options.Prefix;
  if (options.Postfix)
    report.Marks().Postfix = *options.Postfix;
  if (options.Steps)
    report.SetSteps(ParseSteps(*options.Steps));
  if (options.Locale)
    report.SetLocale(*options.Locale);
  if (options.NoAutoTables)
    report.SetAutoTables(false);
  if (options.PlainCaptions)
    report.SetTableCaptionsBold(false);
  // The handlers are looked up by name, so TReportRun must have registered them before, with these
  // same signatures.
  report.SetOnNeedSQL(Handlers().Find<void(TObject*, std::string, TDataSet*&)>(kPoolQueryHandler));
  // Tags kept as they are need no handler: without one the tag step leaves the
  // document alone.
  report.SetOnTag(options.Unfilled == TUnfilled::Blank
                      ? Handlers().Find<void(TObject*, std::string&)>(kUnfilledTagHandler)
                      : TWROnTagEvent());
}

void TReportForm::ForEachConnection(const std::function<void(TCustomConnection&)>& visit) const {
  for (int i = 0; i < FRoot->ComponentCount(); ++i) {
    if (auto* connection = dynamic_cast<TCustomConnection*>(FRoot->Components(i)))
      visit(*connection);
  }
}

// Reaches the connections present now, so it belongs after Apply, which may add one.
void TReportForm::SetOnWarning(const std::function<void(const std::string&)>& warn) const {
  ForEachConnection([&](TCustomConnection& connection) { connection.SetOnWarning(warn); });
}

// The index counts from 0 and may not be negative. Past the last entry it becomes a number counted
// from 1: index 4 in a pool of three gives "#5".
std::string TReportForm::PoolEntryName(int index) const {
  const TPoolEntries& pool = FReport->Pool();
  return index < static_cast<int>(pool.Count()) ? pool.Entry(static_cast<size_t>(index)).Name
                                                : "#" + std::to_string(index + 1);
}

void TReportForm::OpenDatabase() {
  if (FDatabase && FDatabase != FJsonTables)
    FDatabase->Open();
}

void TReportForm::OpenDatasets() {
  batch::OpenReportDatasets(*FReport);
}

// A "-" means standard input, which is no file that an output could replace.
TInputFiles TReportForm::InputFiles(const TRenderOptions& options) const {
  TInputFiles inputs = batch::ReportInputs(*FReport, FDatabase);
  inputs.Add(options.FormFile, "the form file " + options.FormFile);
  if (options.ValuesFile != "-")
    inputs.Add(options.ValuesFile, "the values file " + options.ValuesFile);
  if (options.DataFile != "-")
    inputs.Add(options.DataFile, "the data file " + options.DataFile);
  return inputs;
}

}  // namespace merivo
