#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace merivo::wordproc {

struct TProcessResult {
  int ExitCode = 0;
  std::string Output;     // standard output and standard error together
  bool TimedOut = false;  // killed when the time limit passed
  bool Stopped = false;   // killed by StopChildren
};

struct TProcessOptions {
  // How long the program may run; it is killed (with everything it started) after that.
  std::chrono::milliseconds TimeLimit = std::chrono::milliseconds::max();
  // Variables set for the program ("NAME=value"), beside the rest of the environment.
  std::vector<std::string> Environment;
};

// Runs a program (looked up on PATH) with its arguments, with no input, in a process group
// of its own, and waits for it. Whatever the program started is killed with it when it
// ends, when the time limit passes, when StopChildren runs meanwhile and when this process
// ends, however it ends (SIGKILL too); it returns only once all of it is gone. Returns
// false when the program cannot be found or started.
bool RunProcess(const std::vector<std::string>& argv, TProcessResult& result,
                const TProcessOptions& options = {});

// Starts a program that may go on running (a viewer). True when it is still running after
// a moment or has ended successfully; its output then goes to output.
bool LaunchProcess(const std::vector<std::string>& argv, std::string& output);

// A program kept running beside this process (a LibreOffice at the ready), spoken to
// through its standard input and output.
struct TStartedProcess {
  pid_t Pid = -1;   // the guard that runs it (see RunProcess)
  int Input = -1;   // its standard input, a socket: written with send(MSG_NOSIGNAL)
  int Output = -1;  // read end of its standard output
};

// Starts a program (looked up on PATH) under a guard as RunProcess does, and returns at
// once; its standard error goes to errorFile. All it starts is killed when it ends, when
// EndProcess or StopChildren runs and when this process ends, however it ends: the
// guard takes the end of the calling thread for that of the process (PR_SET_PDEATHSIG),
// so it must be started from a thread that lives as long as it should. False when it
// cannot be started.
bool StartProcess(const std::vector<std::string>& argv, const std::string& errorFile,
                  TStartedProcess& process, const TProcessOptions& options = {});

// Kills the program with all it started, waits until all of it is gone and closes its
// pipes.
void EndProcess(TStartedProcess& process);

}  // namespace merivo::wordproc
