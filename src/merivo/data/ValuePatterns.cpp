#include "merivo/data/ValuePatterns.h"

#include <cctype>
#include <cmath>

#include "framework/FormatDateTime.h"
#include "framework/FormatFloat.h"
#include "framework/SysUtils.h"
#include "merivo/host/DB.h"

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
    if (quote != '\0') {
      quote = c == quote ? '\0' : quote;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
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
  if (!TryParseNumber(value, number) || !std::isfinite(number))
    return std::nullopt;
  return FormatNumber(number, pattern, settings);
}

std::optional<std::string> FormatFieldValue(const TField& field, const std::string& pattern,
                                            const TFormatSettings& settings) {
  if (field.IsNull())
    return std::string();
  switch (field.DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      if (IsDatePattern(pattern))
        return std::nullopt;
      return FormatNumber(field.AsFloat(), pattern, settings);
    case TFieldType::ftDateTime:
      if (!IsDatePattern(pattern))
        return std::nullopt;
      return FormatDate(field.AsDateTime(), pattern, settings);
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
      return FormatTextValue(field.AsString(), pattern, settings);
    case TFieldType::ftBoolean:
    case TFieldType::ftBlob:
      break;
  }
  return std::nullopt;
}

}  // namespace merivo
