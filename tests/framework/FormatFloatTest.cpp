#include <merivo/framework/FormatFloat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo {
namespace {

struct Case {
  const char* format;
  double value;
  const char* expected;
};

void ExpectCases(const std::vector<Case>& cases, const TFormatSettings& settings) {
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloat(c.format, c.value, settings), c.expected)
        << "pattern \"" << c.format << "\" with " << c.value;
  }
}

TEST(FormatFloat, DigitPlaceholdersDecimalsAndGrouping) {
  ExpectCases(
      {
          {"#,##0.00", 1234.5, "1,234.50"},
          {"#,##0.00", -1234.5, "-1,234.50"},
          {"#,##0.00", 0, "0.00"},
          {"#,##0.00", 1234567.891, "1,234,567.89"},
          {"#,##0.00", 999.999, "1,000.00"},
          {"##,#0.00", 1234.567, "1,234.57"},
          {"##,#0.00", 0.5, "0.50"},
          {"##,#0.00", -12, "-12.00"},
          {"0.000", 3.14159, "3.142"},
          {"0.000", 2, "2.000"},
          {"0", 1234.5, "1235"},
          {"#.##", 1234, "1234"},  // no decimal point without decimals
          {"#.##", 0.5, ".5"},
          {"#.##", 0, ""},
          {"0.0#", 1.5, "1.5"},
          {"0.0#", 1.256, "1.26"},
          {"0.0#", 1, "1.0"},
          {"000", 7, "007"},
          {"#0##", 7, "007"},  // zeros forced from the first 0 on
          {"0,000", 5, "0,005"},
          {"00-00", 1234, "12-34"},              // literals between the digits
          {"0", 123456, "123456"},               // digits beyond the slots go in front
          {".00", 12.5, "12.50"},                // no integer slot: digits at the point
          {"0.00E+00.0", 1234.5, "1.23E+03.0"},  // after the exponent a point is text
          {"#,##0", 1234567890123456, "1,234,567,890,123,456"},  // exact whole numbers
          {"0", 1e20, "100000000000000000000"},
      },
      DefaultFormatSettings());

  // The largest magnitudes print every digit of their shortest form, grouped, never an
  // exponent or digits of no meaning.
  std::string grouped = "1";
  for (int i = 0; i < 100; ++i)
    grouped += ",000";
  EXPECT_EQ(FormatFloat("#,##0.00", 1e300, DefaultFormatSettings()), grouped + ".00");
  EXPECT_EQ(FormatFloat("#,##0.00", -1e300, DefaultFormatSettings()), "-" + grouped + ".00");
  EXPECT_EQ(FormatFloat("0.00E+00", -1e300, DefaultFormatSettings()), "-1.00E+300");
}

TEST(FormatFloat, RoundsHalfAwayFromZeroOnTheDecimalValue) {
  ExpectCases(
      {
          {"##,#0.00", 1234.565, "1,234.57"},  // stored as 1234.56499999...
          {"0.00", 2.675, "2.68"},
          {"0.00", -2.675, "-2.68"},
          {"0.00", 1.005, "1.01"},
          {"0.00", 0.125, "0.13"},
          {"0", 0.5, "1"},
          {"0", 2.5, "3"},
          {"0", -0.5, "-1"},
          {"0.0", 1.15 * 3, "3.5"},  // 3.4499999999999997 in binary
          {"0.00", 0.1 + 0.2, "0.30"},
          {"0.00", 0.004999, "0.00"},
          {"0.00", -0.001, "0.00"},  // no minus on a value shown as zero
      },
      DefaultFormatSettings());
}

TEST(FormatFloat, ScientificNotation) {
  ExpectCases(
      {
          {"0.00E+00", 1234.5, "1.23E+03"},
          {"0.00E+00", -1234.5, "-1.23E+03"},
          {"0.00E+00", 1235, "1.24E+03"},
          {"0.00E+00", 0.00012, "1.20E-04"},
          {"0.00E+00", 9.999, "1.00E+01"},  // the carry moves the exponent
          {"0.00E+00", 0, "0.00E+00"},
          {"0.000E+00", 0.5, "5.000E-01"},
          {"#.###E-0", 1234, "1.234E3"},
          {"#.###E-0", 0.5, "5E-1"},
          {"#.###E-0", 0, "0E0"},
          {"0.0e-000", 123456, "1.2e005"},
          {"0.0e+0", 0.001, "1.0e-3"},
          {"00.0E+0", 1234.5, "12.3E+2"},  // integer slots give the mantissa's digits
          {"0E+0 'x'", 5, "5E+0 x"},
          {"0 EUR", 5, "5 EUR"},  // an E without a sign is a letter
      },
      DefaultFormatSettings());
}

TEST(FormatFloat, SectionsAndLiterals) {
  ExpectCases(
      {
          {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
          {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
          {"#,##0.00;(#,##0.00)", 0, "0.00"},
          {"#,##0.00;;Zero", -1234.5, "-1,234.50"},  // empty negative section: the first
          {"#,##0.00;;Zero", 0, "Zero"},
          {"0.00;-0.00;'nil'", -0.001, "nil"},  // rounds to zero: the zero section
          {"0.00;-0.00;'nil'", 0.001, "nil"},
          {"0.00;-0.00;'nil'", -0.01, "-0.01"},
          {"0.000;(0)", -0.001, "0.000"},  // shown as zero by the first section
          {"0.00;(0.00);", 0, "0.00"},     // empty zero section: the first
          {";(0)", 1234.5, "1234.5"},      // empty first section: general format
          {";(0)", -5, "(5)"},
          {"'Total: '0.00", 5, "Total: 5.00"},
          {"\"#\"0", 5, "#5"},
          {"'a;b;c;d'0", 5, "a;b;c;d5"},  // no sections inside quotes
          {"'it\"s' 0", 5, "it\"s 5"},
          {"0.00 kg", 5, "5.00 kg"},
          {"0.00 €", -5, "-5.00 €"},
          {"$#,##0", -1234, "-$1,234"},
      },
      DefaultFormatSettings());
}

TEST(FormatFloat, EmptyPatternGivesTheGeneralFormat) {
  ExpectCases(
      {
          {"", 1234.5, "1234.5"},
          {"", -2, "-2"},
          {"", 0, "0"},
          {"", 0.1 + 0.2, "0.3"},
          {"", 0.00001, "0.00001"},
          {"", 1.5e-7, "1.5E-7"},
          {"", 1e20, "1E20"},
          {"", 123456789012345678.0, "1.23456789012346E17"},
      },
      DefaultFormatSettings());
}

// Fifteen scientific digits show the decimal value every pattern starts from: it must be
// the double correctly rounded to 15 significant digits, as printf rounds it, for values
// with short and long decimals, whole numbers, and the smallest doubles.
TEST(FormatFloat, FifteenDigitsAreTheCorrectlyRoundedValue) {
  std::mt19937_64 random(20270103);
  std::vector<double> values = {
      0.1,    0.25,   1.15 * 3,          1234.565,          19.99, 1e300, 2.5e-308,
      5e-324, 1e-310, 9.999999999999999, 123456789012345.6, 0.3,   1e15,  999999999999999.9};
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value) && value != 0)
      values.push_back(value);
    // Values of few decimals, as money and measures are.
    values.push_back(static_cast<double>(random() % 100000000) / 100.0);
    values.push_back(static_cast<double>(random() % 1000) * 0.05);
  }
  for (const double value : values) {
    // Whole numbers of 16 digits are exact and round on their own digits, away from zero.
    if (value == 0 || (std::fabs(value) >= 1e15 && std::fabs(value) < 9007199254740992.0 &&
                       value == std::trunc(value)))
      continue;
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.14E", value);
    EXPECT_EQ(FormatFloat("0.00000000000000E+00", value), expected) << value;
  }
}

TEST(FormatFloat, LocaleSeparators) {
  TFormatSettings german;
  german.DecimalSeparator = ",";
  german.ThousandSeparator = ".";
  ExpectCases(
      {
          {"#,##0.00", 1234567.5, "1.234.567,50"},
          {"##,#0.00", -1234.567, "-1.234,57"},
          {"0.00E+00", 1234.5, "1,23E+03"},
          {"", 1234.5, "1234,5"},
      },
      german);
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1,234.50");
}

TEST(FormatFloat, NotANumberAndInfinities) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", inf), "INF");
  EXPECT_EQ(FormatFloat("#,##0.00;(#,##0.00)", -inf), "-INF");
}

TEST(FormatFloat, APatternThatCannotBeOneRaisesNamingItAndWhy) {
  const struct {
    const char* format;
    const char* fault;
  } cases[] = {
      {"0.00' EUR", "a quote is not closed"},
      {"\"abc", "a quote is not closed"},
      {"0;0;0;0", "more than three sections"},
      {"0;;;", "more than three sections"},
      {"#,##0.0.0", "two decimal points"},
      {"0.00;(0.0.0)", "two decimal points"},
      {"#.##0,00", "a thousands separator after the decimal point"},
      {"'none'", "no digit placeholder"},
      {"kg;(kg)", "no digit placeholder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberPatternFault(c.format), c.fault) << c.format;
    try {
      FormatFloat(c.format, 1);
      ADD_FAILURE() << "no exception for \"" << c.format << "\"";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find(c.format), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.fault), std::string::npos) << e.Message();
    }
  }
  for (const char* format : {"#,##0.00", "'1.2.3' 0.0", "0.0 'a,b'", "", ";;", "0.0E+00"})
    EXPECT_EQ(NumberPatternFault(format), "") << format;
}

}  // namespace
}  // namespace merivo
