/*
 * Stores the cursor shape and passes it to an observer.
 */
#include <merivo/framework/Forms.h>

namespace merivo {

void TScreen::SetCursor(int cursor) {
  FCursor = cursor;
  std::function<void(int)> observer;
  {
    // The observer is copied under the lock but called outside it, so it may call back into the
    // screen without deadlock.
    std::lock_guard<std::mutex> guard(FLock);
    observer = FOnCursorChange;
  }
  if (observer)
    observer(cursor);
}

void TScreen::SetOnCursorChange(std::function<void(int)> observer) {
  std::lock_guard<std::mutex> guard(FLock);
  FOnCursorChange = std::move(observer);
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

}  // namespace merivo
