#include "framework/Forms.h"

namespace merivo {

void TScreen::SetCursor(int cursor) {
  FCursor = cursor;
  if (FOnCursorChange)
    FOnCursorChange(cursor);
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

}  // namespace merivo
