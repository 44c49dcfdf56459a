/*
 * Checks the conversions between calendar parts, ISO text and TDateTime, whose value counts days
 * from 1899-12-30 with the time of day as the fraction. The cases concentrate on the edges: leap
 * years, dates before day 0, rounding near midnight, and text that is almost valid.
 */
#include <gtest/gtest.h>

#include <array>

#include <merivo/framework/DateUtils.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {
namespace {

TEST(DateUtils, EncodeAndDecodeDates) {
  struct Case {
    int year, month, day;
    double value;
  } cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},       {1900, 3, 1, 61},
      {2000, 2, 29, 36585}, {2026, 12, 22, 46378},   {1899, 12, 29, -1},
      {1, 1, 1, -693593},   {9999, 12, 31, 2958465}, {1970, 1, 1, 25569},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day).Value, c.value) << c.year << "-" << c.month;
    int year = 0, month = 0, day = 0;
    DecodeDate(TDateTime{c.value}, year, month, day);
    EXPECT_EQ(year, c.year) << c.value;
    EXPECT_EQ(month, c.month) << c.value;
    EXPECT_EQ(day, c.day) << c.value;
  }
  for (const auto& bad : {std::array{2025, 2, 29}, std::array{1900, 2, 29}, std::array{2026, 13, 1},
                          std::array{2026, 4, 31}, std::array{0, 1, 1}, std::array{2026, 1, 0}}) {
    EXPECT_THROW(EncodeDate(bad[0], bad[1], bad[2]), Exception) << bad[0] << "-" << bad[1];
  }
  // Hours end at 23 and seconds at 59, so neither 24:00 nor a leap second is accepted.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), Exception);
  EXPECT_THROW(EncodeTime(0, 0, 60, 0), Exception);
}

TEST(DateUtils, TimeOfDayIsTheFractionAlsoBeforeTheEpoch) {
  int hour = 0, minute = 0, second = 0, msec = 0, year = 0, month = 0, day = 0;
  DecodeTime(EncodeDateTime(2026, 12, 22, 14, 5, 7), hour, minute, second, msec);
  EXPECT_EQ((std::array{hour, minute, second, msec}), (std::array{14, 5, 7, 0}));

  const TDateTime before = EncodeDateTime(1899, 12, 29, 6, 0, 0);
  // Before day 0 the fraction still counts forward from midnight but takes the sign of the day:
  // day -1 at 6:00 is -1.25, not -0.75.
  EXPECT_EQ(before.Value, -1.25);
  DecodeDate(before, year, month, day);
  DecodeTime(before, hour, minute, second, msec);
  EXPECT_EQ((std::array{year, month, day, hour}), (std::array{1899, 12, 29, 6}));

  // A value a hair below midnight rounds to the next day, not to 24:00.
  DecodeDate(TDateTime{1.9999999999}, year, month, day);
  DecodeTime(TDateTime{1.9999999999}, hour, minute, second, msec);
  EXPECT_EQ((std::array{year, month, day, hour, minute, second, msec}),
            (std::array{1900, 1, 1, 0, 0, 0, 0}));
  // The rounding to milliseconds must not carry the last one of the day over to midnight.
  DecodeTime(EncodeTime(23, 59, 59, 999), hour, minute, second, msec);
  EXPECT_EQ((std::array{hour, minute, second, msec}), (std::array{23, 59, 59, 999}));
}

TEST(DateUtils, IsoText) {
  // A time of midnight is left out of the text, and milliseconds appear only when they are not
  // zero.
  EXPECT_EQ(DateTimeToISO(EncodeDate(2026, 12, 22)), "2026-12-22");
  EXPECT_EQ(DateTimeToISO(EncodeDateTime(2026, 12, 22, 14, 5, 0)), "2026-12-22 14:05:00");
  EXPECT_EQ(DateTimeToISO(EncodeDateTime(2026, 12, 22, 0, 0, 1)), "2026-12-22 00:00:01");
  const TDateTime withMsecs{EncodeDate(2026, 1, 2).Value + EncodeTime(3, 4, 5, 60).Value};
  EXPECT_EQ(DateTimeToISO(withMsecs), "2026-01-02 03:04:05.060");

  // Accepted text may separate the time with a blank or a T and leave out the seconds. Digits past
  // the milliseconds do not change the result, so .0601 reads as 60 ms.
  struct Case {
    const char* text;
    bool ok;
    TDateTime value;
  } cases[] = {
      {"2026-12-22", true, EncodeDate(2026, 12, 22)},
      {"2026-12-22 14:05", true, EncodeDateTime(2026, 12, 22, 14, 5, 0)},
      {"2026-12-22T14:05:09", true, EncodeDateTime(2026, 12, 22, 14, 5, 9)},
      {"2026-01-02 03:04:05.060", true, withMsecs},
      {"2026-01-02 03:04:05.0601", true, withMsecs},
      {"1899-12-29 06:00", true, TDateTime{-1.25}},
      {"2026-02-30", false, {}},
      {"2026-12-22 24:00", false, {}},
      {"2026-12-22 ", false, {}},
      {"2026-12-22 14", false, {}},
      {"2026-12-22 14:05:", false, {}},
      {"2026-12-22 14:05:00.", false, {}},
      {"2026-12-22x", false, {}},
      {"26-12-22", false, {}},
      {"2026/12/22", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // 123 is none of the expected values, so a call that reports success without storing a result
    // is caught.
    TDateTime value{123};
    EXPECT_EQ(TryISOToDateTime(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // These are already in the form that DateTimeToISO writes, so they must come back character for
  // character.
  for (const auto& text : {"2026-12-22", "2026-12-22 14:05:09", "2026-01-02 03:04:05.060"}) {
    TDateTime value;
    ASSERT_TRUE(TryISOToDateTime(text, value));
    EXPECT_EQ(DateTimeToISO(value), text);
  }
}

}  // namespace
}  // namespace merivo
