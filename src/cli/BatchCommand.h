/*
 * Keeps the state of the batch command between two calls: Define ties the options to these members
 * and Run reads them, so both need the same object.
 */
#pragma once

#include <string>

#include <merivo/api/RenderOptions.h>
#include <merivo/api/ReportArgs.h>
#include <merivo/batch/Batch.h>
#include <merivo/cli/Command.h>

namespace merivo::cli {

// `merivo batch TEMPLATE --each NAME=SQL -o PATTERN [options]`.
class TBatchCommand : public ICommand {
 public:
  void Define(CLI::App& command) override;
  int Run() override;

 private:
  CLI::App* FCommand = nullptr;
  TRenderOptions FOptions;
  TReportArgs FArgs;
  batch::TBatchSettings FSettings;
  std::string FEach;
  std::string FShard;
};

}  // namespace merivo::cli
