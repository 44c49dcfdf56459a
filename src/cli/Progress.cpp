/*
 * A background thread redraws one line of standard error about ten times a second until Stop wakes
 * and joins it. The cursor handler passes the current phase to that thread through the atomic
 * FCursor, while FLock and FWake carry the request to stop.
 */
#include <merivo/cli/Progress.h>

#include <unistd.h>

#include <cstdio>

#include <merivo/framework/Forms.h>

namespace merivo::cli {

namespace {

const char* PhaseOf(int cursor) {
  switch (cursor) {
    case crSQLWait:
      return "starting";
    case crHourGlass:
      return "working on the document";
    default:
      return "filling the template";
  }
}

}  // namespace

TProgress::TProgress(bool enabled) : FEnabled(enabled && isatty(STDERR_FILENO)) {}

TProgress::~TProgress() {
  Stop();
}

void TProgress::Start() {
  FStarted = std::chrono::steady_clock::now();
  Resume();
}

// Does nothing while a thread is running, so FStopping is reset only when no spinner can be
// reading it.
void TProgress::Resume() {
  if (!FEnabled || FThread.joinable())
    return;
  FStopping = false;
  Screen().SetOnCursorChange([this](int cursor) { FCursor = cursor; });
  FThread = std::thread([this] { Spin(); });
}

void TProgress::Stop() {
  if (!FThread.joinable())
    return;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  // Joined before the line is cleared, since a running thread could draw it again.
  FThread.join();
  Screen().SetOnCursorChange(nullptr);
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
}

double TProgress::ElapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStarted).count();
}

void TProgress::Spin() {
  static const char* const frames[] = {"|", "/", "-", "\\"};
  std::unique_lock<std::mutex> guard(FLock);
  for (unsigned frame = 0; !FStopping; ++frame) {
    std::fprintf(stderr, "\r\033[K%s %s  %.1f s", frames[frame % 4], PhaseOf(FCursor),
                 ElapsedSeconds());
    std::fflush(stderr);
    // The wait releases FLock, which Stop needs to set the flag; its notification cuts the 100 ms
    // pause short.
    FWake.wait_for(guard, std::chrono::milliseconds(100), [this] { return FStopping; });
  }
}

}  // namespace merivo::cli
