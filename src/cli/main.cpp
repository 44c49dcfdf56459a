#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

#include <merivo/api/ErrorText.h>
#include <merivo/api/RenderOptions.h>
#include <merivo/cli/BatchCommand.h>
#include <merivo/cli/InspectCommand.h>
#include <merivo/cli/LocalesCommand.h>
#include <merivo/cli/Messages.h>
#include <merivo/cli/PackagesCommand.h>
#include <merivo/cli/RenderCommand.h>
#include <merivo/cli/ServeCommand.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/wordproc/docx/Warnings.h>

namespace {

using merivo::EUsageError;
using merivo::cli::ICommand;

const char* const kCommands = "Commands";
const char* const kDeveloperTools = "Tools for component developers";

// A command on the list that `merivo --help` shows, in the order shown.
struct TCommandEntry {
  const char* Name;
  const char* Description;
  const char* Group;
  std::unique_ptr<ICommand> Command;
  CLI::App* App = nullptr;
};

// The command the command line names: its first word that is not an option (the command
// itself takes none with a value), or null.
const char* CommandNamed(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-')
      return argv[i];
  }
  return nullptr;
}

int UsageError(const std::string& message, const std::string& command) {
  std::fprintf(stderr, "%sRun 'merivo %s--help' for more information.\n",
               merivo::cli::MessageLine(message).c_str(), command.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Reports on several threads at once do not queue on SQLite's memory count.
  merivo::StopSQLiteMemoryCount();
  // What the word processor warns of goes out as the command's own messages do.
  merivo::wordproc::SetWarningHandler(
      [](const std::string& message) { merivo::cli::PrintMessage("warning: " + message); });
  CLI::App app{"Merivo fills Word templates with data and saves, prints or shows the report.",
               "merivo"};
  app.set_version_flag("--version", std::string("merivo ") + MERIVO_VERSION);
  app.require_subcommand(1);
  app.footer("Run 'merivo COMMAND --help' for the options of a command.");

  TCommandEntry commands[] = {
      {"render", "make a report from a template", kCommands,
       std::make_unique<merivo::cli::TRenderCommand>()},
      {"inspect", "list what a template needs and what is wrong with it, without data", kCommands,
       std::make_unique<merivo::cli::TInspectCommand>()},
      {"batch", "make one report per record of a query, on every processor", kCommands,
       std::make_unique<merivo::cli::TBatchCommand>()},
      {"serve", "make reports over HTTP, for any program that speaks it", kCommands,
       std::make_unique<merivo::cli::TServeCommand>(argv[0])},
      {"locales", "list the locales that --locale takes", kCommands,
       std::make_unique<merivo::cli::TLocalesCommand>()},
      {"packages", "load component packages and show what they register", kDeveloperTools,
       std::make_unique<merivo::cli::TPackagesCommand>(argv[0])},
  };
  // Only the command given declares its options: the others show in the list of commands
  // alone, and declaring every option of every command would cost each start its time.
  const char* named = CommandNamed(argc, argv);
  for (TCommandEntry& entry : commands) {
    entry.App = app.add_subcommand(entry.Name, entry.Description);
    entry.App->group(entry.Group);
    if (named && std::strcmp(named, entry.Name) == 0)
      entry.Command->Define(*entry.App);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string command;
    for (const TCommandEntry& entry : commands) {
      if (entry.App->parsed())
        command = std::string(entry.Name) + " ";
    }
    return UsageError(e.what(), command);
  }

  for (TCommandEntry& entry : commands) {
    if (!entry.App->parsed())
      continue;
    try {
      return entry.Command->Run();
    } catch (const EUsageError& e) {
      return UsageError(e.what(), std::string(entry.Name) + " ");
    } catch (const std::exception& e) {
      const std::string doing = std::string("running the ") + entry.Name + " command";
      merivo::cli::PrintMessage(merivo::ErrorText(e, doing));
      return 1;
    }
  }
  return 2;
}
