#pragma once

#include <string>
#include <vector>

#include <merivo/cli/Command.h>

namespace merivo::cli {

// `merivo packages FILE...`: handed to the design-time loader installed beside the
// program, a host of its own for component packages.
class TPackagesCommand : public ICommand {
 public:
  explicit TPackagesCommand(std::string self) : FSelf(std::move(self)) {}
  void Define(CLI::App& command) override;
  int Run() override;

 private:
  std::string FSelf;
  std::vector<std::string> FFiles;
};

}  // namespace merivo::cli
