/*
 * Checks number, date and currency text for German, French, Norwegian and English settings, and
 * how locale names are looked up. The format functions take the settings as their last argument;
 * one date case leaves it out and expects English names. The final test ties LocaleFormatSettings,
 * IsKnownLocale and KnownLocales together, so the three must agree on which names exist.
 */
#include <merivo/framework/FormatSettings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <merivo/framework/FormatDateTime.h>
#include <merivo/framework/FormatFloat.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {
namespace {

// U+202F, the narrow no-break space France groups digits with.
const std::string kNarrowNoBreakSpace = "\u202F";

struct TNumberCase {
  const char* pattern;
  double value;
  const char* german;
  std::string french;
  const char* english;
};

TEST(FormatSettings, NumbersInTheLocalesSeparatorsWhateverThePatternSays) {
  const TFormatSettings german = LocaleFormatSettings("de-DE");
  const TFormatSettings french = LocaleFormatSettings("fr_FR");
  const TFormatSettings& english = DefaultFormatSettings();
  const std::string s = kNarrowNoBreakSpace;
  // The rows also pin rounding. 1234567890.125 is an exact tie in binary and goes up to .13; 2.675
  // is stored slightly below its decimal value yet must give 2.68, so rounding has to follow the
  // decimal digits. 999.5 carries into a new group, 1,000, and -0.004 rounds to zero, which drops
  // both the sign and the parentheses of the negative section.
  const TNumberCase cases[] = {
      {"#,##0.00", 1234.5, "1.234,50", "1" + s + "234,50", "1,234.50"},
      {"#,##0.00", -1234.5, "-1.234,50", "-1" + s + "234,50", "-1,234.50"},
      {"#,##0.00", 1234567890.125, "1.234.567.890,13", "1" + s + "234" + s + "567" + s + "890,13",
       "1,234,567,890.13"},
      {"0.00", 2.675, "2,68", "2,68", "2.68"},
      {"#,##0", 999.5, "1.000", "1" + s + "000", "1,000"},
      {"0.00;(0.00)", -0.004, "0,00", "0,00", "0.00"},
      {"0.0E+00", 12345, "1,2E+04", "1,2E+04", "1.2E+04"},
  };
  for (const TNumberCase& c : cases) {
    EXPECT_EQ(FormatFloat(c.pattern, c.value, german), c.german) << c.pattern << " " << c.value;
    EXPECT_EQ(FormatFloat(c.pattern, c.value, french), c.french) << c.pattern << " " << c.value;
    EXPECT_EQ(FormatFloat(c.pattern, c.value, english), c.english) << c.pattern << " " << c.value;
  }
}

// Both dates are Mondays, so the day names differ by locale and not by date. The French short
// forms carry their own full stop.
TEST(FormatSettings, DatesWithTheLocalesMonthAndDayNames) {
  const TDateTime monday = EncodeDate(2026, 11, 2);
  const TDateTime february = EncodeDate(2026, 2, 2);
  EXPECT_EQ(FormatDateTime("dddd d. mmmm yyyy", monday, LocaleFormatSettings("de-DE")),
            "Montag 2. November 2026");
  EXPECT_EQ(FormatDateTime("d mmmm yyyy", february, LocaleFormatSettings("fr-FR")),
            "2 février 2026");
  EXPECT_EQ(FormatDateTime("ddd d mmm", february, LocaleFormatSettings("fr-FR")), "lun. 2 févr.");
  EXPECT_EQ(FormatDateTime("dddd d mmmm", monday, LocaleFormatSettings("nb_NO.UTF-8")),
            "mandag 2 november");
  EXPECT_EQ(FormatDateTime("dddd, mmmm d", monday), "Monday, November 2");
  EXPECT_EQ(FormatDateTime("ddd d mmm", monday, LocaleFormatSettings("en-US")), "Mon 2 Nov");
}

TEST(FormatSettings, CurrencyTextOfTheLocale) {
  EXPECT_EQ(LocaleFormatSettings("de-DE").CurrencyString, "€");
  EXPECT_EQ(LocaleFormatSettings("nb-NO").CurrencyString, "kr");
  EXPECT_EQ(LocaleFormatSettings("en_US").CurrencyString, "$");
}

TEST(FormatSettings, UnknownLocalesAreNamed) {
  for (const char* name : {"xx-YY", "de-XX", "", "not a locale", "de_DE;rm -rf"}) {
    EXPECT_FALSE(IsKnownLocale(name)) << name;
    try {
      LocaleFormatSettings(name);
      ADD_FAILURE() << "no exception for " << name;
    } catch (const Exception& e) {
      // The message must hold the name in quotes; for the empty name that is a bare pair of
      // quotes.
      EXPECT_NE(e.Message().find("\"" + std::string(name) + "\""), std::string::npos)
          << e.Message();
    }
  }
  for (const char* name : {"de-DE", "de_DE", "de", "fr-FR", "nb-NO", "en-US", "de-de"})
    EXPECT_TRUE(IsKnownLocale(name)) << name;
  // binary_search needs ascending order, so an unsorted KnownLocales can fail here even when the
  // name is in it.
  const std::vector<std::string> known = KnownLocales();
  for (const char* name : {"de-DE", "fr-FR", "nb-NO", "en-US"})
    EXPECT_TRUE(std::binary_search(known.begin(), known.end(), name)) << name;
  for (const std::string& name : known)
    EXPECT_TRUE(IsKnownLocale(name)) << name;
}

}  // namespace
}  // namespace merivo
