#include <merivo/cli/ServeCommand.h>

#include <merivo/cli/HandOver.h>

namespace merivo::cli {

void TServeCommand::Define(CLI::App& serve) {
  FCommand = &serve;
  // Every argument, --help too, is the service program's.
  serve.set_help_flag();
  serve.prefix_command();
}

int TServeCommand::Run() {
  return HandOver(FSelf, "merivo-serve", FCommand->remaining());
}

}  // namespace merivo::cli
