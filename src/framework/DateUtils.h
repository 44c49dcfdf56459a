#pragma once

#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// A point in time: days since 1899-12-30 with the time of day as the fraction.
struct MERIVO_EXPORT TDateTime {
  double Value = 0.0;
  friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

// Exception when a part is out of range.
MERIVO_EXPORT TDateTime EncodeDate(int year, int month, int day);
MERIVO_EXPORT TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
MERIVO_EXPORT TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute,
                                       int second);
MERIVO_EXPORT void DecodeDate(TDateTime value, int& year, int& month, int& day);
MERIVO_EXPORT void DecodeTime(TDateTime value, int& hour, int& minute, int& second,
                              int& millisecond);

// ISO 8601: "2026-12-22" when the time of day is midnight, else "2026-12-22 14:05:00".
MERIVO_EXPORT std::string DateTimeToISO(TDateTime value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" or with "T"; false when the text is none of them.
MERIVO_EXPORT bool TryISOToDateTime(const std::string& text, TDateTime& value);

}  // namespace merivo
