#pragma once

#include <string>

namespace merivo {

// A query's text as SQLite takes it: each parameter of a master's field, :MASTER.FIELD,
// written :MASTER::FIELD, the form of a name with parts that SQLite's parameters allow
// (it reports the name so, and MasterParameterName gives it back). String literals,
// quoted identifiers ("...", [...], `...`) and comments are left as they are.
std::string SQLiteStatementText(const std::string& sql);

// The name of a parameter as the query's text has it (:MASTER.FIELD) from the name SQLite
// reports without its colon (MASTER::FIELD).
std::string MasterParameterName(const std::string& reported);

}  // namespace merivo
