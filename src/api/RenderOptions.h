#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace merivo {

// What becomes of tags that no step filled.
enum class TUnfilled { Keep, Blank };

// The options of `merivo render`, as given on the command line.
struct TRenderOptions {
  std::string TemplateFile;
  std::string OutputFile;
  // The report's format where no file name gives it (-o -): docx, doc, pdf or odt.
  std::string Format;
  std::string DatabaseFile;
  std::vector<std::pair<std::string, std::string>> Datasets;  // NAME, SQL in the order given
  std::vector<std::string> Values;                            // NAME=VALUE lines in order
  std::string ValuesFile;
  // JSON data: values, datasets and, without a database, the tables SQL runs on.
  std::string DataFile;
  std::vector<std::string> ImageDirs;
  std::optional<std::string> Prefix;
  std::optional<std::string> Postfix;
  std::optional<std::string> Steps;
  // The locale numbers and dates are written in ("de-DE"); none: the form's, or English.
  std::optional<std::string> Locale;
  bool NoAutoTables = false;
  bool PlainCaptions = false;
  TUnfilled Unfilled = TUnfilled::Keep;
  bool Strict = false;
  bool Force = false;
  bool PrintReport = false;
  bool ShowReport = false;
  std::string FormFile;
  std::string SaveFormFile;
  bool Quiet = false;
  // The most cells (rows times columns) and bytes one data pool query may return.
  int64_t PoolMaxCells = 10'000'000;
  int64_t PoolMaxBytes = int64_t{256} << 20;
  // The longest a query may run, in seconds (0: no limit); the connection's own when not given.
  std::optional<int> QueryTimeLimit;
};

// A command line that cannot be used (exit status 2).
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits NAME=VALUE at the first "="; EUsageError naming the option when there is none
// or the name is blank.
std::pair<std::string, std::string> SplitAssignment(const std::string& option,
                                                    const std::string& text);

}  // namespace merivo
