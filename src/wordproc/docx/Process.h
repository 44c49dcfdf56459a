#pragma once

#include <string>
#include <vector>

namespace merivo::wordproc {

struct TProcessResult {
  int ExitCode = 0;
  std::string Output;  // standard output and standard error together
};

// Runs a program (looked up on PATH) with its arguments, with no input, and waits for it.
// Returns false when the program cannot be found or started.
bool RunProcess(const std::vector<std::string>& argv, TProcessResult& result);

// Starts a program that may go on running (a viewer). True when it is still running after
// a moment or has ended successfully; its output then goes to output.
bool LaunchProcess(const std::vector<std::string>& argv, std::string& output);

}  // namespace merivo::wordproc
