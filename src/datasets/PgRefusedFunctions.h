#pragma once

#include <string>
#include <vector>

namespace merivo {

// The server's functions that a query which may only read must not call, although a
// read-only transaction lets them run: those that change the server's state (large
// objects, replication slots and origins, statistics, settings, advisory locks,
// notifications, the write-ahead log, other sessions), read or list the server's files,
// reach other servers (dblink), or run a query given as text, which no scan of the
// statement could look into.
//
// The first of names (as TPgStatementText gives them) that is such a function, letters
// compared without regard to case; empty when none is.
std::string PgRefusedFunction(const std::vector<std::string>& names);

}  // namespace merivo
