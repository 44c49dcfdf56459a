/*
 * Runs host programs as a user of an installed Merivo would, each external step being a shell
 * command whose exit status and output come back as a value. Configuring, building, running an
 * example and running the Python tests all pass through Shell. The Expect functions then read the
 * report or the text that came out and compare it. The scratch folder is the state they share: it
 * holds the example database, the templates and the reports, so several checks can follow one
 * another in it.
 */
#include "HostProgram.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "cli/CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {

namespace {

const std::string kSource = MERIVO_SOURCE_DIR;

// The items of the invoice as the library example binds them.
const char* const kExampleItems =
    "SELECT description, qty, price, qty * price AS amount FROM items"
    " WHERE invoice_id = 1001 ORDER BY position";

// The example database in folder, made by the first program run there.
std::string ShopDatabase(const TScratchFolder& folder) {
  return std::filesystem::exists(folder.File("shop.db")) ? folder.File("shop.db")
                                                         : MakeShopDatabase(folder);
}

}  // namespace

TShellRun Shell(const std::string& commandLine, const std::string& folder) {
  const std::string log = folder + "/shell.log";
  // The whole command line is one quoted argument of an inner sh, so the redirection catches the
  // output of all its parts, pipes and lists included.
  const std::string command = "cd " + Quote(folder) +
                              " && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL sh -c " +
                              Quote(commandLine) + " >" + Quote(log) + " 2>&1";
  const int status = std::system(command.c_str());
  // A shell that did not exit normally gives -1, which no exit status can equal. The log has to be
  // read before it is removed.
  TShellRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
  std::filesystem::remove(log);
  return run;
}

std::string CopyHostProject(const std::string& project, const TScratchFolder& folder) {
  const std::string source = folder.File(project);
  std::filesystem::copy(kSource + "/tests/install/" + project, source);
  // copy_file refuses to overwrite, so a project can be copied into a folder only once.
  for (const char* example : {"FacadeExample.cpp", "ReportExample.cpp"})
    std::filesystem::copy_file(kSource + "/examples/library/" + example, source + "/" + example);
  return source;
}

TShellRun ConfigureProject(const std::string& source, const std::string& build,
                           const std::string& arguments, const TScratchFolder& folder) {
  // The extra arguments go in unquoted, so one string can carry several options; callers quote the
  // values inside it themselves.
  return Shell(Quote(MERIVO_CMAKE) + " -G " + Quote(MERIVO_GENERATOR) + " -S " + Quote(source) +
                   " -B " + Quote(build) + " -DCMAKE_CXX_COMPILER=" + Quote(MERIVO_CXX) +
                   " -DCMAKE_CXX_FLAGS=" + Quote(MERIVO_HOST_FLAGS) + " " + arguments,
               folder.Path());
}

void BuildProject(const std::string& source, const std::string& build, const std::string& arguments,
                  const TScratchFolder& folder) {
  const TShellRun configure = ConfigureProject(source, build, arguments, folder);
  // A failed ASSERT leaves only this function. A caller that must stop as well wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(configure.Status, 0) << configure.Output;
  const TShellRun make =
      Shell(Quote(MERIVO_CMAKE) + " --build " + Quote(build) + " -j 4", folder.Path());
  ASSERT_EQ(make.Status, 0) << make.Output;
}

void ExpectExampleReport(const std::string& program, const TScratchFolder& folder) {
  const std::string database = ShopDatabase(folder);
  const std::string report = folder.File("library.docx");
  const TShellRun run =
      Shell("env -u LD_LIBRARY_PATH " + Quote(program) + " " + Quote(database) + " " +
                Quote(kSource + "/examples/invoice/invoice.docx") + " " + Quote(report),
            folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Output;
  const std::vector<std::string> stories = Stories(report);
  for (const std::string& story : stories) {
    for (const char* leftover : {"<#", "DataPool", "<DS:", "CONDITION ERROR"})
      EXPECT_EQ(story.find(leftover), std::string::npos) << leftover << " in\n" << story;
  }
  const std::string byCommand = folder.File("command.docx");
  std::vector<std::string> args = InvoiceArgs(byCommand, database, kExampleItems);
  // Checking a second program in the same folder finds command.docx already there, hence --force.
  args.push_back("--force");
  const TRun command = Merivo(args, folder);
  ASSERT_EQ(command.Status, 0) << command.Err;
  EXPECT_EQ(stories, Stories(byCommand));
}

void ExpectFacadeHost(const std::string& program, const TScratchFolder& folder) {
  const std::string database = ShopDatabase(folder);
  const std::string tpl = folder.File("host.docx");
  SaveTemplate(TTestDocument().Text("<#Greeting> <#Name> of <#C.NAME>, <#Nobody>."), tpl);
  const std::string report = folder.File("host-report.docx");
  const TShellRun run = Shell("env -u LD_LIBRARY_PATH " + Quote(program) + " " + Quote(database) +
                                  " " + Quote(tpl) + " " + Quote(report),
                              folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Output;
  // The host sets Name to Ann and also passes JSON with Name Bo, so "Dear Ann" shows that the
  // custom value wins while Greeting still comes from the JSON. Nobody has no source: its tag
  // stays in the text and is reported.
  EXPECT_EQ(run.Output, "unfilled <#Nobody>\nerror Template " + tpl + ".missing not found!\n");
  EXPECT_EQ(Stories(report)[0], "Dear Ann of Nordlys Bakery AS, <#Nobody>.\r");
}

void ExpectPythonModule(const std::string& prefix, const TScratchFolder& folder) {
  const std::string modules = prefix + "/lib/python3/dist-packages";
  const TShellRun run = Shell(
      "env -u LD_LIBRARY_PATH " MERIVO_PYTHON_ENVIRONMENT " PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=" +
          Quote(modules) + " MERIVO_MODULE_DIR=" + Quote(modules) +
          " MERIVO_SOURCE_DIR=" + Quote(kSource) + " " + Quote(MERIVO_PYTHON) + " " +
          Quote(kSource + "/tests/api/python/test_merivo.py"),
      folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Output;
  // The line must be exactly OK; a summary with anything after that word does not match.
  EXPECT_NE(run.Output.find("\nOK\n"), std::string::npos) << run.Output;
}

}  // namespace merivo::test
