#pragma once

namespace merivo {

// Registers TMemDataSet, TSQLiteConnection and TSQLiteQuery so that form files can
// create them.
void RegisterDataSetClasses();

}  // namespace merivo
