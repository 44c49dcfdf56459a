#pragma once

#include <array>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>

namespace merivo {

// What numbers and dates are written with: the separators, the currency text and the
// names of the months and days. Patterns always use "." and ","; the output uses these.
// English by default.
struct MERIVO_EXPORT TFormatSettings {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  std::string CurrencyString = "$";
  // January first; Sunday first, as the classic formatter has them.
  std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                "May",       "June",     "July",     "August",
                                                "September", "October",  "November", "December"};
  std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
};

// English notation: "." for decimals, "," between thousands, English names.
MERIVO_EXPORT const TFormatSettings& DefaultFormatSettings();

// The settings of a locale named in BCP 47 ("de-DE", "nb-NO") or in the C library's form
// ("de_DE", "de_DE.UTF-8"), from ICU's locale data: its decimal and grouping separators,
// its currency symbol, its month and day names as they stand in a date. Exception naming
// the locale when ICU holds no data of it (IsKnownLocale).
MERIVO_EXPORT TFormatSettings LocaleFormatSettings(const std::string& locale);

// Whether ICU holds data of the locale: its name, in either form, is one of KnownLocales.
MERIVO_EXPORT bool IsKnownLocale(const std::string& locale);

// The locales ICU holds data of, in BCP 47, sorted ("de", "de-AT", "de-DE", ...).
MERIVO_EXPORT std::vector<std::string> KnownLocales();

}  // namespace merivo
