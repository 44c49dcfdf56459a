/*
 * Gives a report's queries their parameter values and masters and opens them in a workable order.
 * In a batch, BindDataset puts the record in the report, BindParameters sets the record's fields
 * on the other queries, and OpenReportDatasets then fills in what still has no value and opens
 * what is still closed. Values set earlier win, because BindQuery passes over a parameter that has
 * one. CheckParameters tests the parameter names by the same rules without opening a dataset.
 * Binding names are compared without regard to case.
 */
#include <merivo/batch/ReportDatasets.h>

#include <algorithm>
#include <new>

#include <merivo/core/CustomValues.h>
#include <merivo/datasets/Query.h>
#include <merivo/datasets/SQLiteConnection.h>

namespace merivo::batch {

namespace {

// Calls f for the bindings that hold a query, except the one named. The cast gives null for a
// binding without a dataset as well as for other kinds of dataset, so f gets a query it can use.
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

// The binding whose name a parameter :NAME.FIELD begins with (the longest, as names may
// hold full stops), or null.
TWRDSItem* MasterBinding(TMerivo& report, const std::string& parameter) {
  TWRDatasets& list = report.DataSetList();
  TWRDSItem* found = nullptr;
  for (int i = 0; i < list.Count(); ++i) {
    TWRDSItem* item = list.GetDsItem(i);
    const std::string& name = item->DSName();
    // The size test comes first: it keeps the index in range and makes sure that a field name
    // follows the full stop. With bindings A and A.B, the parameter A.B.C fits both and goes to
    // A.B.
    if (parameter.size() > name.size() + 1 && parameter[name.size()] == '.' &&
        SameText(parameter.substr(0, name.size()), name) &&
        (!found || name.size() > found->DSName().size())) {
      found = item;
    }
  }
  return found;
}

Exception BindingError(const TWRDSItem& item, const std::string& message) {
  return Exception("dataset " + item.DSName() + ": " + message);
}

// Prepares the binding's query, so that the names of its parameters are known.
void PrepareBinding(const TWRDSItem& item, TCustomQuery& query) {
  try {
    query.Prepare();
  } catch (const std::exception& e) {
    throw BindingError(item, e.what());
  }
}

// Gives the query's parameters their custom values and masters; a value the host gave a
// parameter already (the record of a batch, a request's typed value) stands.
void BindQuery(TMerivo& report, const TCustomValues& values, TWRDSItem& item, TCustomQuery& query) {
  PrepareBinding(item, query);
  for (const std::string& parameter : query.ParamNames()) {
    if (parameter.find('.') == std::string::npos) {
      // A custom value is used only where no value is set yet. The second Find then tells whether
      // either source gave one.
      if (!query.Params().Find(parameter) && values.Has(parameter))
        query.Params().SetValue(parameter, values.Value(parameter));
      if (!query.Params().Find(parameter)) {
        throw BindingError(item, "the parameter :" + parameter + " names no custom value (--set " +
                                     parameter + "=...)");
      }
      continue;
    }
    // A value set under the full dotted name keeps the parameter from making this query a detail.
    if (query.Params().Find(parameter))
      continue;
    TWRDSItem* master = MasterBinding(report, parameter);
    if (!master || !master->Dataset) {
      throw BindingError(item, "the parameter :" + parameter + " names no bound dataset");
    }
    if (master == &item)
      throw BindingError(item, "the parameter :" + parameter + " names the dataset itself");
    query.SetMaster(master->DSName(), master->Dataset);
  }
}

// Opens the binding's dataset after the masters of its query; chain holds the bindings
// being opened, so that masters of each other are found.
void OpenBinding(TMerivo& report, TWRDSItem& item, std::vector<const TWRDSItem*>& chain) {
  // An open dataset ends the recursion, so a master shared by several details is opened once, and
  // one the host opened keeps its rows.
  if (!item.Dataset || item.Dataset->Active())
    return;
  // If A and B are masters of each other, opening A leads to B and back to A, which is not open
  // yet but is in the chain. Without this test the recursion would not end.
  if (std::find(chain.begin(), chain.end(), &item) != chain.end())
    throw BindingError(item, "it is a master of its own masters");
  chain.push_back(&item);
  if (auto* query = dynamic_cast<TCustomQuery*>(item.Dataset)) {
    for (const std::string& parameter : query->ParamNames()) {
      if (!query->MasterOf(parameter, nullptr))
        continue;
      if (TWRDSItem* master = MasterBinding(report, parameter))
        OpenBinding(report, *master, chain);
    }
  }
  chain.pop_back();
  // The masters were opened outside this try, so their errors name their own binding and are not
  // wrapped a second time.
  try {
    item.Dataset->Open();
  } catch (const std::bad_alloc&) {
    throw BindingError(item, "out of memory while reading its rows");
  } catch (const std::exception& e) {
    throw BindingError(item, e.what());
  }
}

}  // namespace

void OpenReportDatasets(TMerivo& report) {
  const TCustomValues values(report.CustTagValues());
  ForEachQuery(report, "", [&](TWRDSItem& item, TCustomQuery& query) {
    if (!query.Active())
      BindQuery(report, values, item, query);
  });
  // This needs a pass of its own: a master may stand after its detail in the list, and OpenBinding
  // finds masters through MasterOf, which relies on BindQuery having set them for the queries.
  const TWRDatasets& list = report.DataSetList();
  std::vector<const TWRDSItem*> chain;
  for (int i = 0; i < list.Count(); ++i)
    OpenBinding(report, *list.GetDsItem(i), chain);
}

// The cast gives null for another kind of connection and for no connection at all; constructor and
// destructor then do nothing.
TReportReading::TReportReading(TCustomConnection* database)
    : FSQLite(dynamic_cast<TSQLiteConnection*>(database)) {
  if (FSQLite)
    FSQLite->BeginRead();
}

TReportReading::~TReportReading() {
  if (FSQLite)
    FSQLite->EndRead();
}

void BindDataset(TMerivo& report, const std::string& name, TDataSet* dataSet) {
  TWRDatasets& list = report.DataSetList();
  for (int i = 0; i < list.Count(); ++i) {
    if (SameText(list.GetDsItem(i)->DSName(), name)) {
      // The item keeps its place in the list. A null dataSet leaves the name bound to nothing,
      // which TWorker::MakeReport uses before the record's dataset it owns is destroyed.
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
    // An open query must be closed first: OpenReportDatasets leaves active ones alone, so it would
    // keep the rows of the record before.
    query.Close();
    const TRecord& values = records.Values(position);
    // Values and fields share their index. Since these values are set before BindQuery looks, a
    // field of the record wins over a custom value of the same name.
    for (size_t i = 0; i < values.size(); ++i)
      query.Params().SetValue(records.Fields()[i].Name, values[i]);
  });
}

void CheckParameters(TMerivo& report, const TDrivingRecords& records) {
  const std::vector<std::string> fields = records.FieldNames();
  const TCustomValues values(report.CustTagValues());
  auto isField = [&](const std::string& name) {
    return std::any_of(fields.begin(), fields.end(),
                       [&](const std::string& field) { return SameText(field, name); });
  };
  // The full stop belongs to the prefix: with the record INV, INV.ID is checked as its field ID,
  // while INVOICES.ID is left to the other bindings.
  const std::string recordPrefix = records.Name() + ".";
  ForEachQuery(report, records.Name(), [&](TWRDSItem& item, TCustomQuery& query) {
    PrepareBinding(item, query);
    for (const std::string& parameter : query.ParamNames()) {
      if (parameter.find('.') == std::string::npos) {
        if (!isField(parameter) && !values.Has(parameter)) {
          throw BindingError(item, "the parameter :" + parameter +
                                       " is no field of the --each record " + records.Name() +
                                       " nor a custom value");
        }
      } else if (SameText(parameter.substr(0, recordPrefix.size()), recordPrefix)) {
        if (!isField(parameter.substr(recordPrefix.size()))) {
          throw BindingError(item, "the parameter :" + parameter +
                                       " is no field of the --each record " + records.Name());
        }
      } else if (!MasterBinding(report, parameter)) {
        // Only the dataset's name is checked here, not whether it has the field.
        throw BindingError(item, "the parameter :" + parameter + " names no bound dataset");
      }
    }
  });
}

// Images are not among these inputs, as they are known only once the report is parsed;
// TWorker::MakeReport adds them to the batch's inputs then.
TInputFiles ReportInputs(const TMerivo& report, const TCustomConnection* database) {
  TInputFiles inputs;
  inputs.Add(report.Filename(), "the template " + report.Filename());
  if (const auto* sqlite = dynamic_cast<const TSQLiteConnection*>(database))
    inputs.Add(sqlite->DatabaseName(), "the database " + sqlite->DatabaseName());
  return inputs;
}

}  // namespace merivo::batch
