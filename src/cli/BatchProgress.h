#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <merivo/batch/Batch.h>

namespace merivo::cli {

// The progress bar of a batch on standard error, with the count, the rate and the time
// left, shown only when standard error is a terminal; lines printed through it appear
// above the bar.
class TBatchProgress {
 public:
  TBatchProgress(const batch::TBatchCounts& counts, bool enabled);
  ~TBatchProgress();
  TBatchProgress(const TBatchProgress&) = delete;
  TBatchProgress& operator=(const TBatchProgress&) = delete;

  void Start();
  // Removes the bar for good.
  void Stop();
  // Prints a message (MessageLine) on a line of its own on standard error.
  void Print(const std::string& message);
  double ElapsedSeconds() const;

 private:
  void Draw();
  void Run();

  const batch::TBatchCounts& FCounts;
  bool FEnabled;
  std::chrono::steady_clock::time_point FStarted = std::chrono::steady_clock::now();
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace merivo::cli
