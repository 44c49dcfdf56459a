#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// A process-local clipboard. It holds plain text and, beside it, at most one
// object of a named format (a word processor's copied content, for instance).
// Setting anything replaces everything it held before.
class MERIVO_EXPORT TClipboard {
 public:
  void Clear();
  std::string AsText() const;
  void SetAsText(const std::string& text);

  // Puts an object of the given format on the clipboard, with its plain-text form.
  void SetData(const std::string& format, std::shared_ptr<const void> data,
               const std::string& text);
  bool HasFormat(const std::string& format) const;
  // The object of that format, or null when the clipboard holds none.
  std::shared_ptr<const void> GetData(const std::string& format) const;

  // A copy that another party has begun and not yet completed. A copy into this
  // clipboard completes within the call, so none is ever in flight unless a writer
  // that works asynchronously announces one.
  void BeginCopy();
  void EndCopy();
  // Waits until no copy is in flight, at most timeoutMs milliseconds; returns at once
  // when none is. True when the clipboard is settled.
  bool WaitForCopy(unsigned timeoutMs);

 private:
  mutable std::mutex FLock;
  std::condition_variable FSettled;
  int FCopiesInFlight = 0;
  std::string FText;
  std::string FFormat;
  std::shared_ptr<const void> FData;
};

// The clipboard of the calling thread: each thread has its own, so that reports made at
// once on several threads never paste each other's copies.
MERIVO_EXPORT TClipboard& Clipboard();

}  // namespace merivo
