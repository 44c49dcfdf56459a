#pragma once

#include <functional>

namespace merivo {

// Cursor shapes.
inline constexpr int crDefault = 0;
inline constexpr int crHourGlass = -11;
inline constexpr int crSQLWait = -17;

// The screen: its cursor shape, which a host can observe.
class TScreen {
 public:
  int Cursor() const { return FCursor; }
  void SetCursor(int cursor);
  // Called each time the cursor is set, with the shape set.
  void SetOnCursorChange(std::function<void(int)> observer) {
    FOnCursorChange = std::move(observer);
  }

 private:
  int FCursor = crDefault;
  std::function<void(int)> FOnCursorChange;
};

TScreen& Screen();

}  // namespace merivo
