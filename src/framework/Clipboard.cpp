#include <merivo/framework/Clipboard.h>

#include <chrono>

namespace merivo {

void TClipboard::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FText.clear();
  FFormat.clear();
  FData.reset();
}

std::string TClipboard::AsText() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FText;
}

void TClipboard::SetAsText(const std::string& text) {
  std::lock_guard<std::mutex> guard(FLock);
  FText = text;
  FFormat.clear();
  FData.reset();
}

void TClipboard::SetData(const std::string& format, std::shared_ptr<const void> data,
                         const std::string& text) {
  std::lock_guard<std::mutex> guard(FLock);
  FText = text;
  FFormat = format;
  FData = std::move(data);
}

bool TClipboard::HasFormat(const std::string& format) const {
  std::lock_guard<std::mutex> guard(FLock);
  // A format name stored with a null object does not count as held.
  return FData && FFormat == format;
}

std::shared_ptr<const void> TClipboard::GetData(const std::string& format) const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFormat == format ? FData : nullptr;
}

void TClipboard::BeginCopy() {
  std::lock_guard<std::mutex> guard(FLock);
  ++FCopiesInFlight;
}

void TClipboard::EndCopy() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    // An EndCopy without a matching BeginCopy leaves the count at zero; a negative count would
    // keep WaitForCopy from ever settling.
    if (FCopiesInFlight > 0)
      --FCopiesInFlight;
  }
  FSettled.notify_all();
}

bool TClipboard::WaitForCopy(unsigned timeoutMs) {
  std::unique_lock<std::mutex> guard(FLock);
  // The wait releases FLock while sleeping, so EndCopy can get in; false means the time ran out
  // first.
  return FSettled.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                           [this] { return FCopiesInFlight == 0; });
}

TClipboard& Clipboard() {
  thread_local TClipboard clipboard;
  return clipboard;
}

}  // namespace merivo
