#pragma once

#include <string>

#include <merivo/framework/Export.h>
#include <merivo/framework/FormatSettings.h>

namespace merivo {

// Formats value by a number pattern of up to three sections "positive;negative;zero":
//   0        digit placeholder, a zero where the number has no digit
//   #        digit placeholder, nothing where the number has no digit
//   .        the decimal point, written as the settings' DecimalSeparator
//   ,        anywhere in the integer part: the settings' ThousandSeparator every three
//            digits
//   E+ E- e+ e-  scientific notation; the 0s that follow give the least exponent digits,
//            E+ always writes the exponent's sign, E- only a minus
//   'x' "x"  literal text; any other character is copied as it is
// A negative value formatted by the first section gets a leading minus; the negative
// section writes none of its own. An empty negative or zero section falls back to the
// first; an empty first section (or pattern) gives the general format of the value.
// NaN and infinities give "NAN", "INF" and "-INF". A pattern that cannot be one
// (NumberPatternFault) raises Exception naming the pattern and why.
MERIVO_EXPORT std::string FormatFloat(const std::string& format, double value);
MERIVO_EXPORT std::string FormatFloat(const std::string& format, double value,
                                      const TFormatSettings& settings);

// What makes a number pattern none, in a few words ("two decimal points"): an unclosed
// quote, more than three sections, a second decimal point or a thousands separator after
// the decimal point in a section (before its exponent), text without a digit placeholder
// in any section. Empty for a pattern FormatFloat takes.
MERIVO_EXPORT std::string NumberPatternFault(const std::string& format);

}  // namespace merivo
