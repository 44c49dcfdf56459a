#pragma once

#include <vector>

#include "merivo/host/DB.h"

namespace merivo {

// The records a data source keeps in memory: one value per field, in field order.
using TRecord = std::vector<TFieldValue>;
using TRecords = std::vector<TRecord>;

// The length in characters of the widest text of the column's values, at least 1, so
// that a column always has a width to share.
int WidestValue(const TRecords& records, int column);

}  // namespace merivo
