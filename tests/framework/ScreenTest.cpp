/*
 * Checks that the cursor observer is called on each setting, even a repeated one, and that the
 * cursor still changes once the observer is detached.
 */
#include <gtest/gtest.h>

#include <vector>

#include <merivo/framework/Forms.h>

namespace merivo {
namespace {

TEST(Screen, ObserverIsToldOfEverySetting) {
  std::vector<int> shapes;
  Screen().SetOnCursorChange([&](int cursor) { shapes.push_back(cursor); });
  Screen().SetCursor(crHourGlass);
  Screen().SetCursor(crHourGlass);
  Screen().SetCursor(crSQLWait);
  Screen().SetCursor(crDefault);
  Screen().SetOnCursorChange(nullptr);
  Screen().SetCursor(crHourGlass);
  EXPECT_EQ(shapes, (std::vector<int>{crHourGlass, crHourGlass, crSQLWait, crDefault}));
  EXPECT_EQ(Screen().Cursor(), crHourGlass);
  // Screen() keeps its state between calls, so the default goes back for later tests.
  Screen().SetCursor(crDefault);
}

}  // namespace
}  // namespace merivo
