#pragma once

#include <CLI/CLI.hpp>

namespace merivo::cli {

// A command of `merivo`: declares its options on its part of the command line and runs
// when it is the command given.
class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Define(CLI::App& command) = 0;
  // Returns the exit status; raises EUsageError for a command line that cannot be used
  // and any other exception for a failure.
  virtual int Run() = 0;
};

}  // namespace merivo::cli
