#pragma once

#include <merivo/cli/Command.h>

namespace merivo::cli {

// `merivo locales`: the locales --locale takes, one per line, in BCP 47.
class TLocalesCommand : public ICommand {
 public:
  void Define(CLI::App& command) override;
  int Run() override;
};

}  // namespace merivo::cli
