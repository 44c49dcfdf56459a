/*
 * Checks how the text between %IF and %THEN becomes a number, and what is shown when it does not.
 * An empty optional means the text is no condition, which differs from 0, a valid condition that
 * is not met.
 */
#include <gtest/gtest.h>

#include <merivo/blocks/Conditions.h>

namespace merivo {
namespace {

struct ValueCase {
  const char* Text;
  std::optional<int32_t> Value;
};

class ConditionValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConditionValueTest, ReadsWholeNumbersOnly) {
  EXPECT_EQ(ConditionValue(GetParam().Text), GetParam().Value) << GetParam().Text;
}

// Blanks and line breaks around the number are dropped, but none may stand inside it. Negative
// numbers become 0 only if they fit 32 bits: -2147483648 gives 0, while -2147483649 gives no
// value.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionValueTest,
    ::testing::Values(ValueCase{"2", 2}, ValueCase{"0", 0}, ValueCase{"-3", 0}, ValueCase{"+5", 5},
                      ValueCase{"  7 ", 7}, ValueCase{"\r\n\t7\r", 7},
                      ValueCase{"2147483647", 2147483647}, ValueCase{"-2147483648", 0},
                      ValueCase{"2147483648", std::nullopt}, ValueCase{"-2147483649", std::nullopt},
                      ValueCase{"", std::nullopt}, ValueCase{"x", std::nullopt},
                      ValueCase{"1.5", std::nullopt}, ValueCase{"1 2", std::nullopt},
                      ValueCase{"7x", std::nullopt}, ValueCase{"+", std::nullopt},
                      ValueCase{"-", std::nullopt}, ValueCase{"+-1", std::nullopt},
                      ValueCase{"- 1", std::nullopt}, ValueCase{"$10", std::nullopt},
                      ValueCase{"0x10", std::nullopt}));

TEST(ConditionErrorText, ShowsTheTrimmedConditionCutAtEightyCharacters) {
  EXPECT_EQ(ConditionErrorText("abc"), "CONDITION ERROR-abc..");
  EXPECT_EQ(ConditionErrorText(" \r"), "CONDITION ERROR-..");
  EXPECT_EQ(ConditionErrorText(" " + std::string(100, 'q') + "\r"),
            "CONDITION ERROR-" + std::string(80, 'q') + "..");

  // Eighty two-byte letters, then more: all eighty whole letters and nothing after them.
  std::string wide;
  for (int i = 0; i < 90; ++i)
    wide += "\xD0\x96";
  // The limit counts characters, not bytes: 80 letters of two bytes each make the 160 bytes
  // expected here.
  EXPECT_EQ(ConditionErrorText(wide), "CONDITION ERROR-" + wide.substr(0, 160) + "..");
}

}  // namespace
}  // namespace merivo
