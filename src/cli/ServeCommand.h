#pragma once

#include <string>
#include <vector>

#include <merivo/cli/Command.h>

namespace merivo::cli {

// `merivo serve --templates DIR [options]`: handed, with every argument, to the service
// program installed beside the command (merivo-serve), which alone loads the HTTP library.
class TServeCommand : public ICommand {
 public:
  explicit TServeCommand(std::string self) : FSelf(std::move(self)) {}
  void Define(CLI::App& command) override;
  int Run() override;

 private:
  CLI::App* FCommand = nullptr;
  std::string FSelf;
};

}  // namespace merivo::cli
