#pragma once

#include <merivo/framework/Export.h>

namespace merivo {

// Registers TMemDataSet and the SQLite and PostgreSQL connections and queries so that
// form files can create them.
MERIVO_EXPORT void RegisterDataSetClasses();

}  // namespace merivo
