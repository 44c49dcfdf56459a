#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/RenderOptions.h"

namespace merivo::cli {

// The options that describe a report, shared by `render` and `batch`: the database, the
// datasets, the values, the marks, the steps, what becomes of unfilled tags, the form.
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
  std::string FUnfilled = "keep";
  int FQueryTimeLimit = 0;
};

}  // namespace merivo::cli
