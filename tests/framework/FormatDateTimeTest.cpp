#include <merivo/framework/FormatDateTime.h>

#include <gtest/gtest.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {
namespace {

TEST(FormatDateTime, EverySpecifier) {
  // A Sunday afternoon, and a Tuesday morning with one-digit parts.
  const TDateTime sunday = EncodeDateTime(2026, 11, 1, 14, 5, 9);
  const TDateTime tuesday = EncodeDateTime(2009, 3, 3, 0, 7, 0);
  struct Case {
    const char* pattern;
    TDateTime value;
    const char* expected;
  };
  const Case cases[] = {
      {"dd.mm.yyyy", sunday, "01.11.2026"},
      {"d/m/yy", tuesday, "3/3/09"},
      {"ddd d mmm yyyy", sunday, "Sun 1 Nov 2026"},
      {"dddd, mmmm d", tuesday, "Tuesday, March 3"},
      {"DD.MM.YYYY", sunday, "01.11.2026"},  // letter case does not matter
      {"yyyy-mm-dd hh:nn:ss", sunday, "2026-11-01 14:05:09"},
      {"h:n:s", tuesday, "0:7:0"},
      {"hh:mm", sunday, "14:05"},  // m right after h is the minute
      {"hh.mm", tuesday, "00.07"},
      {"mm hh", sunday, "11 14"},  // before h it is the month
      {"h:nn am/pm", sunday, "2:05 pm"},
      {"h:nn AM/PM", tuesday, "12:07 AM"},
      {"hh a/p", sunday, "02 p"},
      {"'day' d 'of' mmmm", sunday, "day 1 of November"},
      {"\"am/pm\" hh", sunday, "am/pm 14"},  // quoted: no 12-hour clock
      {"yyyy\"年\"", sunday, "2026年"},
      {"", sunday, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.expected) << "pattern " << c.pattern;
}

// An unclosed quote, or a letter outside quotes that begins no specifier (text meant as
// such but written without quotes), makes no pattern.
TEST(FormatDateTime, APatternThatCannotBeOneRaisesNamingItAndWhy) {
  const struct {
    const char* format;
    const char* fault;
  } cases[] = {
      {"dd 'of mm", "a quote is not closed"},
      {"yyyy-mm-ddThh:nn", "T is not a date or time specifier"},
      {"dd.qq", "q is not a date or time specifier"},
      {"h:nn a", "a is not a date or time specifier"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DatePatternFault(c.format), c.fault) << c.format;
    try {
      FormatDateTime(c.format, EncodeDate(2026, 1, 1));
      ADD_FAILURE() << "no exception for \"" << c.format << "\"";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + std::string(c.format) + "\""), std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
  for (const char* format : {"dd 'of' mm", "yyyy-mm-dd'T'hh:nn", "h:nn AM/PM", "h a/p", ""})
    EXPECT_EQ(DatePatternFault(format), "") << format;
}

}  // namespace
}  // namespace merivo
