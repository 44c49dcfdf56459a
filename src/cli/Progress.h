#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace merivo::cli {

// A spinner with the elapsed time on standard error while the report is made, shown
// only when standard error is a terminal. The screen cursor the component sets tells
// what it is doing.
class TProgress {
 public:
  explicit TProgress(bool enabled);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  void Start();
  // Stops the spinner and clears its line.
  void Stop();
  // Draws the spinner again after a Stop; the time goes on from the Start.
  void Resume();
  double ElapsedSeconds() const;

 private:
  void Spin();

  bool FEnabled;
  std::chrono::steady_clock::time_point FStarted;
  std::atomic<int> FCursor{0};
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStopping = false;
  std::thread FThread;
};

}  // namespace merivo::cli
