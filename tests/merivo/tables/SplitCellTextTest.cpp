/*
 * Checks how the text of a template table cell is split into a name and a format. One
 * parameterized test compares both parts for a list of short texts, and a second test covers the
 * length limit of literals.
 */
#include <gtest/gtest.h>

#include <merivo/tables/TemplateTable.h>

namespace merivo {
namespace {

struct SplitCase {
  const char* Text;
  const char* Name;
  const char* Format;
};

class SplitCellTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCellTextTest, ReadsNameAndFormat) {
  const TTemplateCell cell = SplitCellText(GetParam().Text);
  EXPECT_EQ(cell.Name, GetParam().Name);
  EXPECT_EQ(cell.Format, GetParam().Format);
}

// Only the first colon splits: "a:b:c" gives "a" and "b:c". After a leading asterisk colons stay
// in the name, and the format is "*". A blank cell also has the format "*", but a lone asterisk is
// a name without a format.
INSTANTIATE_TEST_SUITE_P(
    Cells, SplitCellTextTest,
    ::testing::Values(SplitCase{"", "", "*"}, SplitCase{" \t\r\x07", "", "*"},
                      SplitCase{"Name\r\x07", "Name", ""},
                      SplitCase{"  Price:#,##0.00 \x07", "Price", "#,##0.00"},
                      SplitCase{"Qty:", "Qty", ""}, SplitCase{"a:b:c", "a", "b:c"},
                      SplitCase{"*pcs\x07", "pcs", "*"}, SplitCase{"*Total:", "Total:", "*"},
                      SplitCase{"**x", "*x", "*"}, SplitCase{"*", "*", ""},
                      SplitCase{"* \x07", "*", ""}, SplitCase{":0.00", "", "0.00"}));

TEST(SplitCellTextLimit, KeepsAtMostThousandCharactersOfALiteral) {
  // The asterisk does not count towards the limit: 1000 of the 1200 letters after it remain.
  const std::string text = "*" + std::string(1200, 'x');
  EXPECT_EQ(SplitCellText(text).Name, std::string(1000, 'x'));

  // Two-byte letters: the limit counts characters and never cuts one.
  std::string wide;
  // 1001 letters take 2002 bytes; the 1000 that are kept take 2000.
  for (int i = 0; i < 1001; ++i)
    wide += "\xC3\xA9";
  const std::string name = SplitCellText("*" + wide).Name;
  EXPECT_EQ(name.size(), 2000u);
  EXPECT_EQ(name, wide.substr(0, 2000));
}

}  // namespace
}  // namespace merivo
