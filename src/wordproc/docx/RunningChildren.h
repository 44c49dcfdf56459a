#pragma once

#include <sys/types.h>

#include <string>

namespace merivo::wordproc {

// What this layer has running or lying in the temporary folder, kept where a signal
// handler can reach it: the process groups of the programs it runs and its temporary
// folders. Each table holds a fixed number of entries; what does not fit is not tracked.

void AddChildGroup(pid_t group);
void RemoveChildGroup(pid_t group);
// Whether StopChildren ran since the group was added.
bool ChildGroupStopped(pid_t group);

void AddTempFolder(const std::string& path);
void RemoveTempFolder(const std::string& path);

// Kills every tracked process group and removes every tracked folder with what it holds.
// Async-signal-safe; runs on a stopping signal once the host installs the signal cleanup
// (framework/SignalCleanup.h).
void StopChildren();

}  // namespace merivo::wordproc
