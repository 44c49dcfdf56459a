#pragma once

#include <string>

#include <merivo/framework/DateUtils.h>
#include <merivo/framework/Export.h>
#include <merivo/framework/FormatSettings.h>

namespace merivo {

// Formats a point in time by a date pattern, with the month and day names of the settings
// (English by default):
//   d dd         day of the month, without and with a leading zero
//   ddd dddd     day of the week, short (Mon) and long (Monday)
//   m mm         month, without and with a leading zero; minutes right after h or hh
//   mmm mmmm     month name, short (Jan) and long (January)
//   yy yyyy      year, two and four digits
//   h hh         hour, without and with a leading zero; 12-hour clock when the pattern
//                holds am/pm or a/p
//   n nn s ss    minutes and seconds, without and with a leading zero
//   am/pm a/p    the half of the day, in the letter case written ("AM/PM" gives "PM")
//   'x' "x"      literal text; any other character but a letter is copied as it is
// Specifiers are matched without regard to letter case. A pattern that cannot be one
// (DatePatternFault) raises Exception naming the pattern and why.
MERIVO_EXPORT std::string FormatDateTime(const std::string& format, TDateTime value);
MERIVO_EXPORT std::string FormatDateTime(const std::string& format, TDateTime value,
                                         const TFormatSettings& settings);

// What makes a date pattern none, in a few words: an unclosed quote, a letter outside
// quotes that begins no specifier ("q is not a date or time specifier"), since a word
// written without quotes would show its d, m or s as a date. Empty for a pattern
// FormatDateTime takes.
MERIVO_EXPORT std::string DatePatternFault(const std::string& format);

}  // namespace merivo
