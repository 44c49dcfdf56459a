/*
 * Draws a progress line on standard error from a thread of its own. Start launches the thread, Run
 * redraws until Stop sets FStopping, and Stop joins the thread and clears the line. FLock guards
 * FStopping and keeps the messages of Print from mixing with a drawing. The counts are read
 * through a reference and must outlive this object.
 */
#include <merivo/cli/BatchProgress.h>

#include <unistd.h>

#include <cstdio>

#include <merivo/cli/Messages.h>

namespace merivo::cli {

namespace {

constexpr int kBarWidth = 30;

std::string Duration(double seconds) {
  // Rounds to whole seconds: 3725.4 becomes 3725 and prints as 1:02:05.
  const long total = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace

TBatchProgress::TBatchProgress(const batch::TBatchCounts& counts, bool enabled)
    : FCounts(counts), FEnabled(enabled && isatty(STDERR_FILENO)) {}

TBatchProgress::~TBatchProgress() {
  Stop();
}

void TBatchProgress::Start() {
  FStarted = std::chrono::steady_clock::now();
  if (FEnabled)
    FThread = std::thread([this] { Run(); });
}

void TBatchProgress::Stop() {
  // True when no thread was started or Stop ran before, so the destructor may call it again.
  if (!FThread.joinable())
    return;
  {
    // The lock is released before the join, since Run needs it to wake up and leave its loop.
    std::lock_guard<std::mutex> guard(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  FThread.join();
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
}

void TBatchProgress::Print(const std::string& message) {
  std::lock_guard<std::mutex> guard(FLock);
  std::fprintf(stderr, "%s%s", FThread.joinable() ? "\r\033[K" : "", MessageLine(message).c_str());
  std::fflush(stderr);
}

double TBatchProgress::ElapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStarted).count();
}

void TBatchProgress::Draw() {
  const size_t total = FCounts.Total;
  if (total == 0) {
    std::fprintf(stderr, "\r\033[Kreading the records of the driving query  %.1f s",
                 ElapsedSeconds());
    std::fflush(stderr);
    return;
  }
  const size_t done = FCounts.Done();
  const double elapsed = ElapsedSeconds();
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  // Rounded down: 50 of 200 records fill 30 * 50 / 200 = 7 places and leave 23 dots.
  const int filled = total ? static_cast<int>(kBarWidth * done / total) : 0;
  const std::string left =
      rate > 0 ? Duration(static_cast<double>(total - done) / rate) + " left" : "";
  std::fprintf(stderr, "\r\033[K[%s%s] %zu/%zu  %.1f/s  %s", std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, '.').c_str(), done, total, rate, left.c_str());
  std::fflush(stderr);
}

void TBatchProgress::Run() {
  std::unique_lock<std::mutex> guard(FLock);
  while (!FStopping) {
    Draw();
    // The lock is free during the wait, so Print can write; a stop ends the wait at once.
    FWake.wait_for(guard, std::chrono::milliseconds(200), [this] { return FStopping; });
  }
}

}  // namespace merivo::cli
