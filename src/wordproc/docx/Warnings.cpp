/*
 * Sends each warning to one place: the calling thread's handler if set, else the shared handler,
 * which a mutex guards, else standard error.
 */
#include <merivo/wordproc/docx/Warnings.h>

#include <cstdio>
#include <mutex>

namespace merivo::wordproc {

namespace {

std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(const std::string&)>& Handler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

std::function<void(const std::string&)>& ThreadHandler() {
  thread_local std::function<void(const std::string&)> handler;
  return handler;
}

}  // namespace

void Warn(const std::string& message) {
  if (ThreadHandler()) {
    // A copy is called, so the handler may replace or remove itself while running.
    const std::function<void(const std::string&)> handler = ThreadHandler();
    handler(message);
    return;
  }
  std::function<void(const std::string&)> handler;
  {
    // The lock covers only the copying, so a handler that warns or installs another handler does
    // not deadlock.
    std::lock_guard<std::mutex> lock(HandlerLock());
    handler = Handler();
  }
  if (handler) {
    handler(message);
  } else {
    std::fprintf(stderr, "merivo: warning: %s\n", message.c_str());
  }
}

void SetWarningHandler(std::function<void(const std::string& message)> handler) {
  std::lock_guard<std::mutex> lock(HandlerLock());
  Handler() = std::move(handler);
}

void SetThreadWarningHandler(std::function<void(const std::string& message)> handler) {
  ThreadHandler() = std::move(handler);
}

}  // namespace merivo::wordproc
