#include "HostProgram.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "cli/CommandRun.h"

namespace merivo::test {

namespace {

const std::string kSource = MERIVO_SOURCE_DIR;

// The items of the invoice as the library example binds them.
const char* const kExampleItems =
    "SELECT description, qty, price, qty * price AS amount FROM items"
    " WHERE invoice_id = 1001 ORDER BY position";

}  // namespace

TShellRun Shell(const std::string& commandLine, const std::string& folder) {
  const std::string log = folder + "/shell.log";
  const std::string command = "cd " + Quote(folder) +
                              " && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL sh -c " +
                              Quote(commandLine) + " >" + Quote(log) + " 2>&1";
  const int status = std::system(command.c_str());
  TShellRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(log)};
  std::filesystem::remove(log);
  return run;
}

std::string CopyHostProject(const std::string& project, const TScratchFolder& folder) {
  const std::string source = folder.File(project);
  std::filesystem::create_directory(source);
  std::filesystem::copy_file(kSource + "/tests/install/" + project + "/CMakeLists.txt",
                             source + "/CMakeLists.txt");
  std::filesystem::copy_file(kSource + "/examples/library/ReportExample.cpp",
                             source + "/ReportExample.cpp");
  return source;
}

void BuildProject(const std::string& source, const std::string& build, const std::string& arguments,
                  const TScratchFolder& folder) {
  const TShellRun configure = Shell(
      Quote(MERIVO_CMAKE) + " -G " + Quote(MERIVO_GENERATOR) + " -S " + Quote(source) + " -B " +
          Quote(build) + " -DCMAKE_CXX_COMPILER=" + Quote(MERIVO_CXX) +
          " -DCMAKE_CXX_FLAGS=" + Quote(MERIVO_HOST_FLAGS) + " " + arguments,
      folder.Path());
  ASSERT_EQ(configure.Status, 0) << configure.Output;
  const TShellRun make =
      Shell(Quote(MERIVO_CMAKE) + " --build " + Quote(build) + " -j 4", folder.Path());
  ASSERT_EQ(make.Status, 0) << make.Output;
}

void ExpectExampleReport(const std::string& program, const TScratchFolder& folder) {
  const std::string database = MakeShopDatabase(folder);
  const std::string report = folder.File("library.docx");
  const TShellRun run =
      Shell(Quote(program) + " " + Quote(database) + " " +
                Quote(kSource + "/examples/invoice/invoice.docx") + " " + Quote(report),
            folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Output;
  const std::vector<std::string> stories = Stories(report);
  for (const std::string& story : stories) {
    for (const char* leftover : {"<#", "DataPool", "<DS:", "CONDITION ERROR"})
      EXPECT_EQ(story.find(leftover), std::string::npos) << leftover << " in\n" << story;
  }
  const std::string byCommand = folder.File("command.docx");
  const TRun command = Merivo(InvoiceArgs(byCommand, database, kExampleItems), folder);
  ASSERT_EQ(command.Status, 0) << command.Err;
  EXPECT_EQ(stories, Stories(byCommand));
}

}  // namespace merivo::test
