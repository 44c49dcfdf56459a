/*
 * Creates a uniquely named file, registers it for signal cleanup and deletes it with its object;
 * an empty path marks an object that owns nothing.
 */
#include <merivo/framework/TempFiles.h>

#include <atomic>

#include <merivo/framework/SignalCleanup.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

TTemporaryFile::TTemporaryFile(const std::string& prefix, const std::string& extension,
                               const std::string& bytes) {
  static std::atomic<unsigned> made{0};
  for (;;) {
    std::string name = GetTempPath() + prefix + std::to_string(GetTickCount()) + "_" +
                       std::to_string(++made) + extension;
    const TSignalHold hold;
    if (WriteNewFile(name, bytes)) {
      RemoveOnSignal(name);
      FPath = std::move(name);
      return;
    }
  }
}

TTemporaryFile::TTemporaryFile(TTemporaryFile&& other) noexcept : FPath(std::move(other.FPath)) {
  // A moved-from string need not be empty; a leftover path would delete the file early.
  other.FPath.clear();
}

TTemporaryFile::~TTemporaryFile() {
  if (!FPath.empty()) {
    // Deleted before the registration ends, so a signal in between still finds the file
    // registered.
    DeleteFile(FPath);
    KeepOnSignal(FPath);
  }
}

}  // namespace merivo
