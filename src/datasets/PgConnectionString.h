#pragma once

#include <string>
#include <vector>

namespace merivo {

// A PostgreSQL connection string, a URI (postgresql://user:secret@host/db?...) or
// keyword=value pairs, with its passwords (password, sslpassword) taken out: for form
// files, which never store one (libpq's PGPASSWORD and ~/.pgpass supply it).
std::string PgWithoutPassword(const std::string& connectionString);
// The same with each password shown as "***", for messages.
std::string PgMaskedPassword(const std::string& connectionString);
// The secrets the string carries (password, sslpassword), each as written in it and as
// libpq reads it (percent-decoded, unquoted), for hiding them in messages.
std::vector<std::string> PgSecrets(const std::string& connectionString);

// Whether a database named on the command line is a PostgreSQL connection string rather
// than a SQLite file: a URI (postgresql:// or postgres://, in any letter case) or
// keyword=value pairs that begin with one of libpq's keywords.
bool IsPgConnectionString(const std::string& text);
// The string as libpq takes it: a URI's scheme in lower case.
std::string PgLibpqForm(const std::string& connectionString);

}  // namespace merivo
