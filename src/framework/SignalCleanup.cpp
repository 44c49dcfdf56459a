#include <merivo/framework/SignalCleanup.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace merivo {

namespace {

// Fixed slots, so the handler reads them without locks. A slot holds a copy of the
// name made with strdup; the handler sets gHandling before it reads any slot, and a
// name taken out of its slot is freed only while no handler runs, so the handler never
// reads freed memory on any thread.
constexpr int kFileSlots = 256;
constexpr int kCleanupSlots = 8;
std::atomic<char*> gFiles[kFileSlots];
std::atomic<void (*)()> gCleanups[kCleanupSlots];
std::atomic<bool> gHandling{false};
std::atomic<int> gHolds{0};
std::atomic<int> gHeldSignal{0};
std::atomic<void (*)(int)> gStopRequest{nullptr};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the files, runs the cleanups and ends the process by the signal, whose
// handler is the default one again by now.
void StopBySignal(int signal) {
  gHandling = true;
  for (std::atomic<char*>& slot : gFiles) {
    if (const char* name = slot.load())
      ::unlink(name);
  }
  for (std::atomic<void (*)()>& slot : gCleanups) {
    if (void (*cleanup)() = slot.load())
      cleanup();
  }
  // The handler was installed to run once: the signal raised again ends the process as
  // it would have without the handler (in a handler: once it returns).
  ::raise(signal);
}

void OnStopSignal(int signal) {
  if (gHolds > 0) {
    gHeldSignal = signal;
    return;
  }
  StopBySignal(signal);
}

void OnStopRequest(int signal) {
  InstallSignalCleanup();
  if (void (*request)(int) = gStopRequest.load())
    request(signal);
}

// Installs handler for the stopping signals that the caller's parent did not ignore.
void InstallStopHandler(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals)
    sigaddset(&action.sa_mask, signal);
  for (int signal : kStopSignals) {
    struct sigaction previous {};
    // A signal the caller's parent chose to ignore stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void RemoveOnSignal(const std::string& fileName) {
  char* name = ::strdup(fileName.c_str());
  for (std::atomic<char*>& slot : gFiles) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name))
      return;
  }
  std::free(name);  // every slot taken: the file is not removed on a signal
}

void KeepOnSignal(const std::string& fileName) {
  for (std::atomic<char*>& slot : gFiles) {
    char* name = slot.load();
    if (name && fileName == name && slot.compare_exchange_strong(name, nullptr)) {
      if (!gHandling)
        std::free(name);
      return;
    }
  }
}

TSignalHold::TSignalHold() {
  ++gHolds;
}

TSignalHold::~TSignalHold() {
  if (--gHolds == 0) {
    if (const int signal = gHeldSignal.exchange(0))
      StopBySignal(signal);
  }
}

void AddSignalCleanup(void (*cleanup)()) {
  for (std::atomic<void (*)()>& slot : gCleanups) {
    void (*empty)() = nullptr;
    if (slot.load() == cleanup || slot.compare_exchange_strong(empty, cleanup))
      return;
  }
}

void InstallSignalCleanup() {
  InstallStopHandler(OnStopSignal, SA_RESETHAND);
}

void InstallStopRequest(void (*request)(int signal)) {
  gStopRequest = request;
  InstallStopHandler(OnStopRequest, 0);
}

}  // namespace merivo
