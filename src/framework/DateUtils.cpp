#include <merivo/framework/DateUtils.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Days from 0000-03-01 (the start of the proleptic Gregorian cycle used below) to 1899-12-30.
constexpr int64_t kEpochDays = 693899;

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must already be 1 to 12, since it indexes the table.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 0000-03-01 of a civil date (years counted from March, so that the leap
// day comes last).
int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  // Division truncates toward zero, so the 399 is taken off first to round negative years down:
  // year -1 belongs to era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  // Months from March on repeat a pattern of 153 days in five months, which this formula
  // reproduces. For 1899-12-30 it gives 275 + 29 = 304; with era 4 and year 299 of the era the
  // total is 693899, which is kEpochDays.
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era: 146096 becomes 145999 and so year 399, where 146000 would give 400.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula: day 304 gives month 9 counted from March, hence December, and 304 -
  // 275 + 1 = 30.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Splits a value into whole days and milliseconds of the day. The day part is the
// integer part; the time of day is the fraction's magnitude, also for days before
// 1899-12-30 (-1.25 is 1899-12-29 06:00).
void Split(TDateTime value, int64_t& days, int64_t& msecs) {
  const double whole = std::trunc(value.Value);
  days = static_cast<int64_t>(whole);
  msecs = std::llround(std::fabs(value.Value - whole) * kMSecsPerDay);
  // Rounding can reach a full day, which would decode as hour 24: 1.9999999999 rounds to 86400000
  // ms and becomes day 2 at midnight.
  if (msecs >= kMSecsPerDay) {
    msecs -= kMSecsPerDay;
    days += value.Value < 0 ? -1 : 1;
  }
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  // The month is tested before DaysInMonth is called, as the short circuit keeps a bad month away
  // from its table.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    throw Exception("Invalid date " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                    std::to_string(day));
  }
  return TDateTime{static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays)};
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    throw Exception("Invalid time " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                    std::to_string(second) + "." + std::to_string(millisecond));
  }
  const int64_t msecs = ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond;
  return TDateTime{static_cast<double>(msecs) / kMSecsPerDay};
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  const double date = EncodeDate(year, month, day).Value;
  const double time = EncodeTime(hour, minute, second, 0).Value;
  // Split reads the fraction as a magnitude, so 1899-12-29 06:00 must be -1 - 0.25 = -1.25; adding
  // would give -0.75, which reads as 18:00 on 1899-12-30.
  return TDateTime{date >= 0 ? date + time : date - time};
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t days = 0;
  int64_t msecs = 0;
  Split(value, days, msecs);
  CivilFromDays(days + kEpochDays, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  int64_t days = 0;
  int64_t msecs = 0;
  Split(value, days, msecs);
  millisecond = static_cast<int>(msecs % 1000);
  second = static_cast<int>(msecs / 1000 % 60);
  minute = static_cast<int>(msecs / 60000 % 60);
  // Needs no remainder, since Split keeps msecs below one day.
  hour = static_cast<int>(msecs / 3600000);
}

std::string DateTimeToISO(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  char text[40];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  if (hour != 0 || minute != 0 || second != 0 || msec != 0) {
    length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length),
                            " %02d:%02d:%02d", hour, minute, second);
  }
  // Milliseconds only when there are some, so that the value reads back unchanged.
  if (msec != 0)
    std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%03d", msec);
  return text;
}

// Parses from left to right with pos as the shared cursor. Value is written only on success, so a
// caller's default survives a false result.
bool TryISOToDateTime(const std::string& text, TDateTime& value) {
  size_t pos = 0;
  // Reads exactly count digits.
  const auto digits = [&](size_t count, int& out) {
    if (pos + count > text.size())
      return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
      const char c = text[pos + i];
      if (c < '0' || c > '9')
        return false;
      out = out * 10 + (c - '0');
    }
    pos += count;
    return true;
  };
  // Leaves pos alone on a mismatch, which lets the caller try another separator at the same place.
  const auto literal = [&](char c) {
    if (pos >= text.size() || text[pos] != c)
      return false;
    ++pos;
    return true;
  };

  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (!digits(4, year) || !literal('-') || !digits(2, month) || !literal('-') || !digits(2, day)) {
    return false;
  }
  if (pos < text.size()) {
    if (!literal(' ') && !literal('T'))
      return false;
    if (!digits(2, hour) || !literal(':') || !digits(2, minute))
      return false;
    if (pos < text.size()) {
      if (!literal(':') || !digits(2, second))
        return false;
      if (pos < text.size()) {
        if (!literal('.'))
          return false;
        // Fractions of a second: the first three digits give the milliseconds, the rest is dropped.
        const size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
          ++pos;
        // Needs at least one digit after the point and nothing behind the digits, so a zone suffix
        // such as "Z" is refused.
        if (pos == start || pos != text.size())
          return false;
        // Padding makes short fractions count correctly: ".5" becomes "5000", cut to "500", so 500
        // ms rather than 5.
        const std::string fraction = text.substr(start, 3) + std::string(3, '0');
        msec = std::stoi(fraction.substr(0, 3));
      }
    }
  }
  // So far only the shape was checked; the encoders check the ranges, and their Exception turns
  // into false, as for "2026-02-30".
  try {
    const double date = EncodeDate(year, month, day).Value;
    const double time = EncodeTime(hour, minute, second, msec).Value;
    value = TDateTime{date >= 0 ? date + time : date - time};
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace merivo
