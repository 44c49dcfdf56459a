#pragma once

namespace merivo {

// Registers TMemDataSet and the SQLite and PostgreSQL connections and queries so that
// form files can create them.
void RegisterDataSetClasses();

}  // namespace merivo
