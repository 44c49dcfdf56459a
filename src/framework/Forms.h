#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include <merivo/framework/Export.h>

namespace merivo {

// Cursor shapes.
inline constexpr int crDefault = 0;
inline constexpr int crHourGlass = -11;
inline constexpr int crSQLWait = -17;

// The screen: its cursor shape, which a host can observe. Any thread may set it.
class MERIVO_EXPORT TScreen {
 public:
  int Cursor() const { return FCursor; }
  void SetCursor(int cursor);
  // Called each time the cursor is set, with the shape set, on the thread that set it.
  void SetOnCursorChange(std::function<void(int)> observer);

 private:
  std::atomic<int> FCursor{crDefault};
  std::mutex FLock;
  std::function<void(int)> FOnCursorChange;
};

MERIVO_EXPORT TScreen& Screen();

// Shows a cursor shape while it lives, and the default shape once it goes, however the work
// it covers ends.
class MERIVO_EXPORT TCursorScope {
 public:
  explicit TCursorScope(int cursor) { Screen().SetCursor(cursor); }
  TCursorScope(const TCursorScope&) = delete;
  TCursorScope& operator=(const TCursorScope&) = delete;
  ~TCursorScope() { Screen().SetCursor(crDefault); }
};

}  // namespace merivo
