#pragma once

#include <merivo/api/RenderOptions.h>
#include <merivo/api/ReportArgs.h>
#include <merivo/cli/Command.h>

namespace merivo::cli {

// `merivo render TEMPLATE -o OUT [options]`.
class TRenderCommand : public ICommand {
 public:
  void Define(CLI::App& command) override;
  int Run() override;

 private:
  CLI::App* FCommand = nullptr;
  TRenderOptions FOptions;
  TReportArgs FArgs;
};

}  // namespace merivo::cli
