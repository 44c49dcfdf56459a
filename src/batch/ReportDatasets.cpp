#include "batch/ReportDatasets.h"

#include <new>

#include "datasets/Query.h"
#include "datasets/SQLiteConnection.h"

namespace merivo::batch {

namespace {

template <typename F>
void ForEachQuery(TMerivo& report, const std::string& except, F f) {
  TWRDatasets& list = report.DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    TWRDSItem* item = list.GetDsItem(i);
    if (auto* query = dynamic_cast<TCustomQuery*>(item->Dataset);
        query && !SameText(item->DSName(), except))
      f(*item, *query);
  }
}

}  // namespace

void OpenReportDatasets(TMerivo& report) {
  const TWRDatasets& list = report.DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    TWRDSItem* item = list.GetDsItem(i);
    if (!item->Dataset || item->Dataset->Active())
      continue;
    try {
      item->Dataset->Open();
    } catch (const std::bad_alloc&) {
      throw Exception("dataset " + item->DSName() + ": out of memory while reading its rows");
    } catch (const std::exception& e) {
      throw Exception("dataset " + item->DSName() + ": " + e.what());
    }
  }
}

void BindDataset(TMerivo& report, const std::string& name, TDataSet* dataSet) {
  TWRDatasets& list = report.DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    if (SameText(list.GetDsItem(i)->DSName(), name)) {
      list.GetDsItem(i)->Dataset = dataSet;
      return;
    }
  }
  auto* item = static_cast<TWRDSItem*>(list.Add());
  item->SetDsName(name);
  item->Dataset = dataSet;
}

void BindParameters(TMerivo& report, const TDrivingRecords& records, size_t position) {
  ForEachQuery(report, records.Name(), [&](TWRDSItem&, TCustomQuery& query) {
    query.Close();
    const TRecord& values = records.Values(position);
    for (size_t i = 0; i < values.size(); ++i)
      query.Params().SetValue(records.Fields()[i].Name, values[i]);
  });
}

void CheckParameters(TMerivo& report, const TDrivingRecords& records) {
  const std::vector<std::string> fields = records.FieldNames();
  ForEachQuery(report, records.Name(), [&](TWRDSItem& item, TCustomQuery& query) {
    try {
      query.Prepare();
    } catch (const std::exception& e) {
      throw Exception("dataset " + item.DSName() + ": " + e.what());
    }
    for (const std::string& parameter : query.ParamNames()) {
      bool known = false;
      for (const std::string& field : fields)
        known = known || SameText(field, parameter);
      if (!known) {
        throw Exception("dataset " + item.DSName() + ": the parameter :" + parameter +
                        " is no field of the --each record " + records.Name());
      }
    }
  });
}

TInputFiles ReportInputs(const TMerivo& report, const TCustomConnection* database) {
  TInputFiles inputs;
  inputs.Add(report.Filename(), "the template " + report.Filename());
  if (const auto* sqlite = dynamic_cast<const TSQLiteConnection*>(database))
    inputs.Add(sqlite->DatabaseName(), "the database " + sqlite->DatabaseName());
  return inputs;
}

}  // namespace merivo::batch
