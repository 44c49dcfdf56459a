/*
 * Writes a value through a number or date pattern, giving nullopt where the two do not fit.
 * IsDatePattern decides the kind of pattern for all the functions here, so PatternProblem judges a
 * pattern as the same kind the formatting takes it for. FormatFieldValue sorts a field's value by
 * the kind it holds and passes text on to FormatTextValue. Both end in FormatNumber or FormatDate,
 * which turn a formatter's exception into nullopt.
 */
#include <merivo/data/ValuePatterns.h>

#include <cctype>
#include <cmath>
#include <variant>

#include <merivo/framework/FormatDateTime.h>
#include <merivo/framework/FormatFloat.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/host/DB.h>

namespace merivo {

namespace {

std::optional<std::string> FormatNumber(double value, const std::string& pattern,
                                        const TFormatSettings& settings) {
  try {
    return FormatFloat(pattern, value, settings);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FormatDate(TDateTime value, const std::string& pattern,
                                      const TFormatSettings& settings) {
  try {
    return FormatDateTime(pattern, value, settings);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string PatternProblem(const std::string& pattern) {
  const std::string fault =
      IsDatePattern(pattern) ? DatePatternFault(pattern) : NumberPatternFault(pattern);
  return fault.empty() ? fault : "pattern is not valid (" + fault + ")";
}

bool IsDatePattern(const std::string& pattern) {
  bool dateLetter = false;
  char quote = '\0';
  for (const char c : pattern) {
    // Within quotes everything is literal up to the same quote character, so an unclosed quote
    // hides the rest of the pattern.
    if (quote != '\0') {
      quote = c == quote ? '\0' : quote;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      // One digit placeholder settles it, even after date letters: "d0" is a number pattern, while
      // "dd.mm.yyyy" is read to its end and is a date pattern.
      return false;
    } else {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      dateLetter = dateLetter || lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' ||
                   lower == 'n' || lower == 's';
    }
  }
  return dateLetter;
}

std::optional<std::string> FormatTextValue(const std::string& text, const std::string& pattern,
                                           const TFormatSettings& settings) {
  const std::string value = Trim(text);
  if (IsDatePattern(pattern)) {
    TDateTime date;
    if (!TryISOToDateTime(value, date))
      return std::nullopt;
    return FormatDate(date, pattern, settings);
  }
  double number = 0;
  // Text that parses to infinity or NaN is refused like text that is no number.
  if (!TryParseNumber(value, number) || !std::isfinite(number))
    return std::nullopt;
  return FormatNumber(number, pattern, settings);
}

std::optional<std::string> FormatFieldValue(const TField& field, const std::string& pattern,
                                            const TFormatSettings& settings) {
  // The value as it is held decides, not the field's type: a field of a query may hold
  // values of other kinds than its type (SQLite types values, not columns).
  const TFieldValue value = field.Value();
  // Null gives an empty string and not nullopt, so a caller can tell a missing value from one that
  // does not fit.
  if (std::holds_alternative<std::monostate>(value))
    return std::string();
  if (const auto* text = std::get_if<std::string>(&value)) {
    // The bytes of a blob are held as a string too, so here the field's type has to be asked.
    // Without this test, bytes that happen to read as a number would be formatted.
    if (field.DataType() == TFieldType::ftBlob)
      return std::nullopt;
    return FormatTextValue(*text, pattern, settings);
  }
  if (const auto* date = std::get_if<TDateTime>(&value)) {
    if (!IsDatePattern(pattern))
      return std::nullopt;
    return FormatDate(*date, pattern, settings);
  }
  if (IsNumberValue(value)) {
    if (IsDatePattern(pattern))
      return std::nullopt;
    return FormatNumber(field.AsFloat(), pattern, settings);
  }
  return std::nullopt;
}

}  // namespace merivo
