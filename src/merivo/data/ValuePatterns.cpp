#include "merivo/data/ValuePatterns.h"

#include <cctype>
#include <cmath>
#include <functional>

#include "framework/FormatDateTime.h"
#include "framework/FormatFloat.h"
#include "framework/SysUtils.h"
#include "merivo/host/DB.h"

namespace merivo {

namespace {

std::optional<std::string> FormatNumber(double value, const std::string& pattern) {
  try {
    return FormatFloat(pattern, value);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FormatDate(TDateTime value, const std::string& pattern) {
  try {
    return FormatDateTime(pattern, value);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool StartsWithText(const std::string& text, size_t at, const std::string& word) {
  return SameText(text.substr(at, word.size()), word);
}

// Calls visit(at) for each character of the pattern outside quotes; visit returns how
// many characters it took (at least 1) or 0 to stop. Returns whether it went to the end.
bool ForEachUnquoted(const std::string& pattern, const std::function<size_t(size_t)>& visit) {
  char quote = '\0';
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (quote != '\0' || c == '\'' || c == '"') {
      quote = quote == '\0' ? c : (c == quote ? '\0' : quote);
      ++i;
      continue;
    }
    const size_t taken = visit(i);
    if (taken == 0)
      return false;
    i += taken;
  }
  return true;
}

bool IsReadableNumberPattern(const std::string& pattern) {
  bool placeholder = false;
  int points = 0;
  const bool known = ForEachUnquoted(pattern, [&](size_t i) -> size_t {
    const char c = pattern[i];
    if (c == ';')
      points = 0;
    placeholder = placeholder || c == '0' || c == '#';
    return c == '.' && ++points > 1 ? 0 : 1;
  });
  return known && placeholder && FormatNumber(1, pattern).has_value();
}

bool IsReadableDatePattern(const std::string& pattern) {
  const bool known = ForEachUnquoted(pattern, [&](size_t i) -> size_t {
    if (StartsWithText(pattern, i, "am/pm"))
      return 5;
    if (StartsWithText(pattern, i, "a/p"))
      return 3;
    const char c = Lower(pattern[i]);
    const bool specifier = c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's';
    return std::isalpha(static_cast<unsigned char>(c)) && !specifier ? 0 : 1;
  });
  return known && FormatDate(TDateTime{}, pattern).has_value();
}

}  // namespace

bool IsReadablePattern(const std::string& pattern) {
  return IsDatePattern(pattern) ? IsReadableDatePattern(pattern) : IsReadableNumberPattern(pattern);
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

std::optional<std::string> FormatTextValue(const std::string& text, const std::string& pattern) {
  const std::string value = Trim(text);
  if (IsDatePattern(pattern)) {
    TDateTime date;
    if (!TryISOToDateTime(value, date))
      return std::nullopt;
    return FormatDate(date, pattern);
  }
  double number = 0;
  if (!TryParseNumber(value, number) || !std::isfinite(number))
    return std::nullopt;
  return FormatNumber(number, pattern);
}

std::optional<std::string> FormatFieldValue(const TField& field, const std::string& pattern) {
  // The value as it is held decides, not the field's type: a field of a query may hold
  // values of other kinds than its type (SQLite types values, not columns).
  const TFieldValue value = field.Value();
  if (std::holds_alternative<std::monostate>(value))
    return std::string();
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (field.DataType() == TFieldType::ftBlob)
      return std::nullopt;
    return FormatTextValue(*text, pattern);
  }
  if (const auto* date = std::get_if<TDateTime>(&value)) {
    if (!IsDatePattern(pattern))
      return std::nullopt;
    return FormatDate(*date, pattern);
  }
  if (IsNumberValue(value)) {
    if (IsDatePattern(pattern))
      return std::nullopt;
    return FormatNumber(field.AsFloat(), pattern);
  }
  return std::nullopt;
}

}  // namespace merivo
