#pragma once

#include <cstdint>
#include <string>

namespace merivo {

// The refusals that every kind of connection gives in the same words.
inline constexpr const char* kOneStatementOnly = "refused: only one statement may be run";
inline constexpr const char* kReturnsNoRows =
    "The statement returns no rows: a dataset must be a query that returns rows, such as a "
    "SELECT";
inline constexpr const char* kReadOnlyRefusal =
    "refused: the query would change the database, and it may only read (read-only)";

// Why a query was stopped: it ran longer than the limit, in milliseconds.
std::string OverTimeLimit(int64_t milliseconds);

// " (query: SQL)" for the end of a message, the query cut to its first 200 characters
// so that a huge value pasted into it does not flood the message.
std::string InQuery(const std::string& sql);

}  // namespace merivo
