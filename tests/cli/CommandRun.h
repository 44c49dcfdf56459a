#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CommandSupport.h"
#include "merivo/support/DocxWord.h"

namespace merivo::test {

struct TRun {
  int Status = -1;  // the exit status; -1 when the command did not exit by itself
  std::string Out;
  std::string Err;
};

// The path of a fixture of these tests.
std::string Fixture(const std::string& name);

// Runs the merivo command with standard input from the file input (no terminal) and
// captures what it writes; shellPrefix goes in front of
// the command in the shell (a variable setting, a ulimit).
TRun Merivo(const std::vector<std::string>& args, const TScratchFolder& folder,
            const std::string& input = "/dev/null", const std::string& shellPrefix = "");

// Starts args (the program first) in the background with TMPDIR set to tmpFolder; the
// process's id, or -1 when it cannot be started.
pid_t StartMerivo(std::vector<std::string> args, const std::string& tmpFolder);

// The command line that runs merivo with args, quoted for the shell.
std::string MerivoCommandLine(const std::vector<std::string>& args);

// A SQLite database of that name in the folder, made by the script; its path.
std::string MakeDatabase(const TScratchFolder& folder, const std::string& name,
                         const std::string& script);

// A database made from the example's script.
std::string MakeShopDatabase(const TScratchFolder& folder);

// Runs script on the SQLite database fileName, made when missing; std::runtime_error with
// SQLite's message when it fails.
void ExecSqlite(const std::string& fileName, const std::string& script);

// The lines of a batch's manifest, each parsed.
std::vector<nlohmann::json> ManifestLines(const std::string& fileName);

// The arguments of `merivo render` for the example invoice into out, with its items
// from the query items.
std::vector<std::string> InvoiceArgs(const std::string& out, const std::string& database,
                                     const std::string& items);

// What a shell command writes to its standard output.
std::string Output(const std::string& command);

// A paragraph holding an inline picture, one inch square, of the image of the relationship
// rId5, whose docPr has the given attributes (its description or title).
std::string Picture(const std::string& docPr);

// The text of each story of a saved report: the body first, then each text box.
std::vector<std::string> Stories(const std::string& fileName);

}  // namespace merivo::test
