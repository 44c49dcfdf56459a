#pragma once

#include "cli/Command.h"
#include "cli/RenderOptions.h"

namespace merivo::cli {

// `merivo render TEMPLATE -o OUT [options]`.
class TRenderCommand : public ICommand {
 public:
  void Define(CLI::App& command) override;
  int Run() override;

 private:
  // What the options give before it is checked.
  struct TRawArgs {
    std::vector<std::string> Datasets;
    std::vector<std::string> Values;
    std::string Prefix;
    std::string Postfix;
    std::string Steps;
    std::string Unfilled = "keep";
  };

  CLI::App* FCommand = nullptr;
  TRenderOptions FOptions;
  TRawArgs FRaw;
};

}  // namespace merivo::cli
