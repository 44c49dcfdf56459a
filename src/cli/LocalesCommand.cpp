/*
 * Prints the names from KnownLocales, one on each line in the order given, and ends with status 0;
 * the help footer explains the accepted forms.
 */
#include <merivo/cli/LocalesCommand.h>

#include <cstdio>

#include <merivo/framework/FormatSettings.h>

namespace merivo::cli {

void TLocalesCommand::Define(CLI::App& command) {
  command.footer(
      "The names are those of ICU's locale data; --locale takes them as they are listed "
      "(de-DE) or in the C library's form (de_DE, de_DE.UTF-8).");
}

int TLocalesCommand::Run() {
  for (const std::string& name : KnownLocales())
    std::printf("%s\n", name.c_str());
  return 0;
}

}  // namespace merivo::cli
