#pragma once

#include <string>

namespace merivo {

// The separators a number is written with. The pattern always uses "." and ","; the output
// uses these. English by default.
struct TFormatSettings {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
};

// English notation: "." for decimals, "," between thousands.
const TFormatSettings& DefaultFormatSettings();

// Formats value by a number pattern of up to three sections "positive;negative;zero":
//   0        digit placeholder, a zero where the number has no digit
//   #        digit placeholder, nothing where the number has no digit
//   .        the decimal point (the first one; later ones are ignored)
//   ,        anywhere in the integer part: thousands separators every three digits
//   E+ E- e+ e-  scientific notation; the 0s that follow give the least exponent digits,
//            E+ always writes the exponent's sign, E- only a minus
//   'x' "x"  literal text; any other character is copied as it is
// A negative value formatted by the first section gets a leading minus; the negative
// section writes none of its own. An empty negative or zero section falls back to the
// first; an empty first section (or pattern) gives the general format of the value.
// NaN and infinities give "NAN", "INF" and "-INF". A pattern that cannot be read (an
// unclosed quote, more than three sections) raises Exception naming the pattern.
std::string FormatFloat(const std::string& format, double value);
std::string FormatFloat(const std::string& format, double value, const TFormatSettings& settings);

}  // namespace merivo
