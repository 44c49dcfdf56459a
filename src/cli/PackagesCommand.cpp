/*
 * Declares the file arguments for the parser and, on Run, hands them with FSelf to the
 * merivo-packages program.
 */
#include <merivo/cli/PackagesCommand.h>

#include <merivo/cli/HandOver.h>

namespace merivo::cli {

void TPackagesCommand::Define(CLI::App& command) {
  command.add_option("FILE", FFiles, "a component package (shared library)")->required();
}

int TPackagesCommand::Run() {
  return HandOver(FSelf, "merivo-packages", FFiles);
}

}  // namespace merivo::cli
