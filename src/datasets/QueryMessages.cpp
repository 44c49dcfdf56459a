/*
 * Builds the quotation of a query that ends error messages, with "..." only when text was cut.
 */
#include "datasets/QueryMessages.h"

#include "framework/SysUtils.h"

namespace merivo {

namespace {

constexpr size_t kQuotedCharacters = 200;

}  // namespace

std::string InQuery(const std::string& sql) {
  const std::string quoted = Utf8Left(sql, kQuotedCharacters);
  return " (query: " + quoted + (quoted.size() < sql.size() ? "..." : "") + ")";
}

}  // namespace merivo
