#pragma once

#include <string>

namespace merivo {

// A PostgreSQL connection string, a URI (postgresql://user:secret@host/db?...) or
// keyword=value pairs, with its password taken out: for form files, which never store
// one (libpq's PGPASSWORD and ~/.pgpass supply it).
std::string PgWithoutPassword(const std::string& connectionString);
// The same with the password shown as "***", for messages.
std::string PgMaskedPassword(const std::string& connectionString);
// The password the string carries, as written in it; empty when none.
std::string PgPassword(const std::string& connectionString);

}  // namespace merivo
