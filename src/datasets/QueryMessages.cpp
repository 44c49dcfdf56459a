/*
 * Words the reason for a query stopped by its time limit and the suffix that quotes the query in a
 * message.
 */
#include <merivo/datasets/QueryMessages.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

constexpr size_t kQuotedCharacters = 200;

}  // namespace

std::string OverTimeLimit(int64_t milliseconds) {
  // 30000 gives "30 s", while 1500 stays "1500 ms" rather than being rounded.
  const std::string limit = milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                                     : std::to_string(milliseconds) + " ms";
  return "stopped: the query ran longer than its time limit of " + limit;
}

std::string InQuery(const std::string& sql) {
  const std::string quoted = Utf8Left(sql, kQuotedCharacters);
  return " (query: " + quoted + (quoted.size() < sql.size() ? "..." : "") + ")";
}

}  // namespace merivo
