#pragma once

#include <string>

#include "batch/DrivingRecords.h"
#include "datasets/Connection.h"
#include "framework/FileIdentity.h"
#include "merivo/core/Merivo.h"

namespace merivo::batch {

// Opens every dataset bound to the report that is not open yet; Exception naming the
// binding ("dataset ITEMS: ...") when one fails.
void OpenReportDatasets(TMerivo& report);

// Binds the dataset under the name: the item of that name, or a new one at the end.
void BindDataset(TMerivo& report, const std::string& name, TDataSet* dataSet);

// Closes every query bound to the report (but the record's own) and gives it the record's
// fields as the values of its parameters :FIELD. Its statement stays prepared, so only the
// values change from one record to the next.
void BindParameters(TMerivo& report, const TDrivingRecords& records, size_t position);

// The files a report is made from, which none of its outputs may replace: the template
// and the database file of a SQLite connection (database may be null).
TInputFiles ReportInputs(const TMerivo& report, const TCustomConnection* database);

// Prepares the report's queries and checks that every parameter they use is a field of
// the records; Exception naming the dataset and the parameter otherwise.
void CheckParameters(TMerivo& report, const TDrivingRecords& records);

}  // namespace merivo::batch
