#pragma once

#include <optional>
#include <string>

#include <merivo/framework/FormatSettings.h>

namespace merivo {

class TField;

// Whether a pattern formats dates: outside its quotes it holds a date or time letter
// (d, m, y, h, n or s) and no digit placeholder (0 or #). Any other pattern is one of
// numbers.
bool IsDatePattern(const std::string& pattern);

// The problem a pattern that cannot be one is reported as ("pattern is not valid (two
// decimal points)"), by a run and by the inspection of a template; empty for a pattern
// that is one: a number pattern is judged as FormatFloat reads it, a date pattern as
// FormatDateTime does.
std::string PatternProblem(const std::string& pattern);

// A field's value through a pattern, by the kind of value it holds whatever the field's
// type, written with the settings' separators and names: a number pattern takes numbers,
// and text that reads as one (with "." for decimals); a date pattern takes dates and
// times, and text in ISO 8601. A null value is empty. nullopt when the value does not fit
// the pattern (text under a number pattern, a date under a number pattern, a number under
// a date pattern, a truth value, the bytes of a blob) or the pattern cannot be one.
std::optional<std::string> FormatFieldValue(const TField& field, const std::string& pattern,
                                            const TFormatSettings& settings);

// A value given as text through a pattern: read as a number under a number pattern, as an
// ISO 8601 date or date-time under a date pattern. nullopt when it does not read so.
std::optional<std::string> FormatTextValue(const std::string& text, const std::string& pattern,
                                           const TFormatSettings& settings);

}  // namespace merivo
