#pragma once

#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// What a process leaves behind when SIGINT, SIGTERM or SIGHUP stops it: the layers
// register the temporary files they hold while they hold them, and the host decides
// whether to install the handlers that take them away.

// Registers a file for removal should a stopping signal arrive; only files that this
// process created belong here.
MERIVO_EXPORT void RemoveOnSignal(const std::string& fileName);
// Ends that registration (the file was removed, renamed or is kept).
MERIVO_EXPORT void KeepOnSignal(const std::string& fileName);

// Holds stopping signals back while it lives, so that none comes between creating a
// file and registering it; one that came meanwhile takes effect when the hold ends.
class MERIVO_EXPORT TSignalHold {
 public:
  TSignalHold();
  ~TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;
};

// Adds work done on a stopping signal after the files are removed; it must be safe to
// run in a signal handler.
MERIVO_EXPORT void AddSignalCleanup(void (*cleanup)());

// Installs the handlers: they remove the registered files, run the cleanups and end the
// process by the same signal.
MERIVO_EXPORT void InstallSignalCleanup();

// For work that stops cleanly: the next stopping signal only calls request (in the
// handler, so it must be async-signal-safe) and the process goes on; from then on the
// handlers of InstallSignalCleanup are in place, so another signal stops it at once.
MERIVO_EXPORT void InstallStopRequest(void (*request)(int signal));

}  // namespace merivo
