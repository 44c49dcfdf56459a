#pragma once

#include <string>
#include <vector>

#include "merivo/support/DocxWord.h"

namespace merivo::test {

// The exit status of a shell command line run in folder, its output and errors in
// output. Builds started from it do not join the job server of a make above them.
struct TShellRun {
  int Status = -1;
  std::string Output;
};
TShellRun Shell(const std::string& commandLine, const std::string& folder);

// Copies the project of tests/install named project, with the library examples beside
// it, into folder and returns where it lies: a project outside the tree.
std::string CopyHostProject(const std::string& project, const TScratchFolder& folder);

// Configures and builds the project at source in build with extra cmake arguments;
// failures carry cmake's output.
void BuildProject(const std::string& source, const std::string& build, const std::string& arguments,
                  const TScratchFolder& folder);

// Runs a library example program (the facade's or the component's, without
// LD_LIBRARY_PATH) on the example invoice and expects the report the command makes of the same
// data, with no tag and no condition error left.
void ExpectExampleReport(const std::string& program, const TScratchFolder& folder);

// Runs the facade host of the consumer project (without LD_LIBRARY_PATH) and expects its
// report, the tag it left unfilled and the error of a missing template.
void ExpectFacadeHost(const std::string& program, const TScratchFolder& folder);

// Runs the tests of the Python module (tests/api/python) with the system's Python on the
// module installed under prefix, without LD_LIBRARY_PATH.
void ExpectPythonModule(const std::string& prefix, const TScratchFolder& folder);

// Configures the project at source in build with extra cmake arguments.
TShellRun ConfigureProject(const std::string& source, const std::string& build,
                           const std::string& arguments, const TScratchFolder& folder);

}  // namespace merivo::test
