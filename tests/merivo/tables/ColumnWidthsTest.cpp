#include <gtest/gtest.h>

#include <numeric>

#include <merivo/tables/ColumnWidths.h>

namespace merivo {
namespace {

struct WidthsCase {
  const char* Name;
  std::vector<int> DisplayWidths;
  std::vector<std::string> Captions;
  std::vector<int> Widths;
};

// 432 points of text width, as on a Letter page with one-inch margins.
TEST(ColumnWidths, FollowTheDisplayWidthsButLeaveEveryCaptionRoom) {
  const WidthsCase cases[] = {
      {"above the least widths", {10, 30}, {"Name", "Street"}, {108, 324}},
      // A one-character id among six wider fields would get 5 points, and the zip 27: each
      // gets what its caption needs (0.4 inch for the id, 33 points for "zip"), the others
      // share the rest by their display widths.
      {"a narrow id",
       {1, 20, 20, 10, 5, 10, 15},
       {"id", "name", "street", "city", "zip", "phone", "email"},
       {29, 99, 99, 49, 33, 49, 74}},
      // The longest word of the caption, not the caption, sets the least width.
      {"a long word", {1, 40}, {"Description", "Text of the item"}, {89, 343}},
      // When the least widths take more than the table, each column keeps its own.
      {"too many columns", {1, 1, 1}, {"Alpha", "Beta", "Gamma"}, {47, 40, 47}},
  };
  for (const WidthsCase& c : cases) {
    const int table = std::string(c.Name) == "too many columns" ? 100 : 432;
    EXPECT_EQ(ColumnWidths(table, c.DisplayWidths, c.Captions), c.Widths) << c.Name;
  }
}

}  // namespace
}  // namespace merivo
