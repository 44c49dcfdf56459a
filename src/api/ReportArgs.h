#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include <merivo/api/RenderOptions.h>

namespace merivo {

// Takes a number above 0 (of jobs, cells, bytes), and says so of any other.
extern const CLI::Validator kAboveZero;

// The options that describe a report, shared by the commands that make reports: the
// database, the datasets, the values, the marks, the steps, the locale, what becomes of
// unfilled tags, the form.
class TReportArgs {
 public:
  // Declares them on the command, to be read into options.
  void Define(CLI::App& command, TRenderOptions& options);
  // Completes options from what the command line gave; EUsageError for a value that
  // cannot be used.
  void Finish(const CLI::App& command, TRenderOptions& options) const;

 private:
  // What the options give before it is checked.
  std::vector<std::string> FDatasets;
  std::vector<std::string> FValues;
  std::string FPrefix;
  std::string FPostfix;
  std::string FSteps;
  std::string FLocale;
  std::string FUnfilled = "keep";
  int FQueryTimeLimit = 0;
};

}  // namespace merivo
