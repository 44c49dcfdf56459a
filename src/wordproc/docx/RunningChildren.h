#pragma once

#include <sys/types.h>

#include <string>

namespace merivo::wordproc {

// What this layer has running or lying in the temporary folder, kept where a signal
// handler can reach it: the guards of the programs it runs (each keeps its program's
// process group and ends once all of it is gone, see Process.cpp) and its temporary
// folders. Each table holds a fixed number of entries; what does not fit is not tracked.

void AddChildGroup(pid_t guard);
void RemoveChildGroup(pid_t guard);
// Whether StopChildren ran since the guard was added.
bool ChildGroupStopped(pid_t guard);

void AddTempFolder(const std::string& path);
void RemoveTempFolder(const std::string& path);

// Has every tracked guard kill its program's group and waits until each guard, and so all
// of its group, is gone; then removes every tracked folder with what it holds.
// Async-signal-safe; runs on a stopping signal once the host installs the signal cleanup
// (framework/SignalCleanup.h), so that nothing this layer started outlives the process.
void StopChildren();

}  // namespace merivo::wordproc
