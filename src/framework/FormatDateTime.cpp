#include <merivo/framework/FormatDateTime.h>

#include <cctype>
#include <cstddef>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which bytes above 127 can be when char is signed.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only the text is lowered, so word must be given in lower case. A text that ends before the word
// does is no match.
bool StartsWithText(const std::string& text, size_t at, const char* word) {
  for (size_t i = 0; word[i] != '\0'; ++i) {
    if (at + i >= text.size() || Lower(text[at + i]) != word[i])
      return false;
  }
  return true;
}

// The length of the half-of-day specifier at a place of the pattern: 5 for am/pm, 3 for
// a/p, 0 for none.
size_t HalfOfDayLength(const std::string& format, size_t at) {
  return StartsWithText(format, at, "am/pm") ? 5 : StartsWithText(format, at, "a/p") ? 3 : 0;
}

// Calls visit(at, halfOfDay) for each character of the pattern outside quotes, once for
// a whole half-of-day specifier. Returns whether a quote is left open.
template <typename Visit>
bool VisitUnquoted(const std::string& format, Visit visit) {
  char quote = '\0';
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote != '\0') {
      quote = c == quote ? '\0' : quote;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      const size_t halfOfDay = HalfOfDayLength(format, i);
      visit(i, halfOfDay != 0);
      i += halfOfDay == 0 ? 0 : halfOfDay - 1;
    }
  }
  return quote != '\0';
}

// Whether the pattern asks for the 12-hour clock: it holds am/pm or a/p outside quotes.
bool TwelveHourClock(const std::string& format) {
  bool twelveHour = false;
  VisitUnquoted(format, [&](size_t, bool halfOfDay) { twelveHour = twelveHour || halfOfDay; });
  return twelveHour;
}

// Whether a lower-case letter begins a specifier; any other letter outside quotes is
// refused, as it would be copied as text where a specifier was meant.
bool IsSpecifierLetter(char letter) {
  return letter == 'd' || letter == 'm' || letter == 'y' || letter == 'h' || letter == 'n' ||
         letter == 's';
}

std::string TwoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

// The day of the week from 0 (Sunday); day 0 of the calendar, 1899-12-30, is a Saturday.
int DayOfWeek(TDateTime value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  // Encoding the decoded date again drops the time of day and leaves whole days.
  const double days = EncodeDate(year, month, day).Value;
  // Day 0 gives 6 (Saturday) and day 1 gives 7 % 7 = 0 (Sunday). The remainder of a negative
  // number is negative in C++: day -7 gives -1, which becomes 6 below.
  const long long week = (static_cast<long long>(days) + 6) % 7;
  return static_cast<int>(week < 0 ? week + 7 : week);
}

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value) {
  return FormatDateTime(format, value, DefaultFormatSettings());
}

std::string DatePatternFault(const std::string& format) {
  char stray = '\0';
  const bool openQuote = VisitUnquoted(format, [&](size_t at, bool halfOfDay) {
    const char c = format[at];
    if (stray == '\0' && !halfOfDay && std::isalpha(static_cast<unsigned char>(c)) &&
        !IsSpecifierLetter(Lower(c))) {
      stray = c;
    }
  });
  if (stray != '\0')
    return std::string(1, stray) + " is not a date or time specifier";
  return openQuote ? "a quote is not closed" : "";
}

std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings) {
  if (const std::string fault = DatePatternFault(format); !fault.empty())
    throw Exception("\"" + format + "\" is not a valid date pattern: " + fault);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  const bool twelveHour = TwelveHourClock(format);

  std::string out;
  // The last specifier letter, so that m right after h reads as minutes.
  char last = '\0';
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    const char letter = Lower(c);
    if (c == '\'' || c == '"') {
      const size_t end = format.find(c, i + 1);
      out.append(format, i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (const size_t length = HalfOfDayLength(format, i); length != 0) {
      const size_t half = length == 5 ? 2 : 1;
      out.append(format, hour < 12 ? i : i + half + 1, half);
      i += length;
      continue;
    }
    size_t count = 1;
    while (i + count < format.size() && Lower(format[i + count]) == letter)
      ++count;
    switch (letter) {
      case 'd':
        count = count > 4 ? 4 : count;
        out += count == 1   ? std::to_string(day)
               : count == 2 ? TwoDigits(day)
               : count == 3 ? settings.ShortDayNames[DayOfWeek(value)]
                            : settings.LongDayNames[DayOfWeek(value)];
        break;
      case 'm':
        count = count > 4 ? 4 : count;
        if (last == 'h' && count <= 2) {
          out += count == 1 ? std::to_string(minute) : TwoDigits(minute);
          break;
        }
        out += count == 1   ? std::to_string(month)
               : count == 2 ? TwoDigits(month)
               : count == 3 ? settings.ShortMonthNames[month - 1]
                            : settings.LongMonthNames[month - 1];
        break;
      case 'y':
        out += count <= 2 ? TwoDigits(year % 100) : std::to_string(year);
        break;
      case 'h': {
        count = count > 2 ? 2 : count;
        const int shown = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += count == 1 ? std::to_string(shown) : TwoDigits(shown);
        break;
      }
      case 'n':
        count = count > 2 ? 2 : count;
        out += count == 1 ? std::to_string(minute) : TwoDigits(minute);
        break;
      case 's':
        count = count > 2 ? 2 : count;
        out += count == 1 ? std::to_string(second) : TwoDigits(second);
        break;
      default:
        out += c;
        ++i;
        continue;
    }
    last = letter;
    i += count;
  }
  return out;
}

}  // namespace merivo
