#pragma once

#include <string>

#include <merivo/batch/DrivingRecords.h>
#include <merivo/core/Merivo.h>
#include <merivo/datasets/Connection.h>
#include <merivo/framework/Export.h>
#include <merivo/framework/FileIdentity.h>

#include <merivo/framework/Export.h>

namespace merivo {
class TSQLiteConnection;
}

namespace merivo::batch {

// Gives each query bound to the report what its parameters name, then opens every
// dataset that is not open yet, each master before its details. A parameter :NAME that
// holds no value yet takes the custom value NAME; :NAME.FIELD makes the query a detail of
// the dataset bound as NAME (its field FIELD of the current record). Exception naming
// the binding ("dataset ITEMS: ...") when a query fails, when a parameter names no
// custom value, bound dataset or field of it, or when datasets are masters of each other.
MERIVO_EXPORT void OpenReportDatasets(TMerivo& report);

// While it lives, the report's data is read in one transaction when its connection is a
// SQLite one (TSQLiteConnection::BeginRead): every query of the report, its details run
// again for each record of their masters too, reads the same state of the database, and
// the file is locked once. Other connections read as they do.
class MERIVO_EXPORT TReportReading {
 public:
  explicit TReportReading(TCustomConnection* database);
  ~TReportReading();
  TReportReading(const TReportReading&) = delete;
  TReportReading& operator=(const TReportReading&) = delete;

 private:
  TSQLiteConnection* FSQLite;
};

// Binds the dataset under the name: the item of that name, or a new one at the end.
MERIVO_EXPORT void BindDataset(TMerivo& report, const std::string& name, TDataSet* dataSet);

// Closes every query bound to the report (but the record's own) and gives it the record's
// fields as the values of its parameters :FIELD. Its statement stays prepared, so only the
// values change from one record to the next.
MERIVO_EXPORT void BindParameters(TMerivo& report, const TDrivingRecords& records, size_t position);

// The files a report is made from, which none of its outputs may replace: the template
// and the database file of a SQLite connection (database may be null).
MERIVO_EXPORT TInputFiles ReportInputs(const TMerivo& report, const TCustomConnection* database);

// Prepares the report's queries and checks that every parameter they use is a field of
// the records, a custom value, or NAME.FIELD of a bound dataset (of the records' fields
// when NAME is theirs); Exception naming the dataset and the parameter otherwise.
MERIVO_EXPORT void CheckParameters(TMerivo& report, const TDrivingRecords& records);

}  // namespace merivo::batch
