#pragma once

#include <string>

#include <merivo/batch/DrivingRecords.h>
#include <merivo/core/Merivo.h>
#include <merivo/datasets/Connection.h>
#include <merivo/framework/Export.h>
#include <merivo/framework/FileIdentity.h>

namespace merivo::batch {

// Opens every dataset bound to the report that is not open yet; Exception naming the
// binding ("dataset ITEMS: ...") when one fails.
MERIVO_EXPORT void OpenReportDatasets(TMerivo& report);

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
// the records; Exception naming the dataset and the parameter otherwise.
MERIVO_EXPORT void CheckParameters(TMerivo& report, const TDrivingRecords& records);

}  // namespace merivo::batch
