#pragma once

#include <optional>
#include <string>

namespace merivo {

class TField;

// Whether a pattern formats dates: outside its quotes it holds a date or time letter
// (d, m, y, h, n or s) and no digit placeholder (0 or #). Any other pattern is one of
// numbers.
bool IsDatePattern(const std::string& pattern);

// Whether a pattern reads as one a template author means: the formatters copy any
// character they do not know as it is, so "qq.zz" formats, but as no pattern. Outside
// quotes, a number pattern holds a digit placeholder and at most one decimal point in
// each section; a date pattern no letter but those of its specifiers (d m y h n s, am/pm,
// a/p), since a word written without quotes would show its d, m or s as a date. Either
// must be one its formatter reads (its quotes closed, at most three sections).
bool IsReadablePattern(const std::string& pattern);

// A field's value through a pattern, by the kind of value it holds whatever the field's
// type: a number pattern takes numbers, and text that reads as one; a date pattern takes
// dates and times, and text in ISO 8601. A null value is empty. nullopt when the value
// does not fit the pattern (text under a number pattern, a date under a number pattern, a
// number under a date pattern, a truth value, the bytes of a blob) or the pattern cannot
// be read.
std::optional<std::string> FormatFieldValue(const TField& field, const std::string& pattern);

// A value given as text through a pattern: read as a number under a number pattern, as an
// ISO 8601 date or date-time under a date pattern. nullopt when it does not read so.
std::optional<std::string> FormatTextValue(const std::string& text, const std::string& pattern);

}  // namespace merivo
