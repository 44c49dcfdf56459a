#pragma once

#include <merivo/datasets/JsonData.h>

struct sqlite3;

namespace merivo {

// Writes the datasets of the data as tables into db, a new database (see
// TJsonData::Tables). Exception with SQLite's message naming the table when one fails.
void WriteJsonTables(const TJsonData& data, sqlite3* db);

}  // namespace merivo
