/*
 * Chooses a field type for a SQLite column and brings stored values to it. FieldTypeOfDeclared
 * works from the declared text and answers ftUnknown when that is blank, the case
 * FieldTypeOfValues settles by scanning the records. ToFieldType then takes one value at a time
 * and hands back the stored one when no conversion applies, so a field's value may be of another
 * type than the field.
 */
#include <merivo/datasets/SQLiteColumns.h>

#include <charconv>
#include <cmath>

namespace merivo {

namespace {

// TDateTime's day 0 (1899-12-30) as a Julian day, and the Unix epoch as a TDateTime.
constexpr double kJulianDayOfDay0 = 2415018.5;
constexpr double kUnixEpoch = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TFieldType FieldTypeOfDeclared(const std::string& declared) {
  const std::string type = UpperCase(Trim(declared));
  if (type.empty())
    return TFieldType::ftUnknown;
  // The first word alone, so DECIMAL(10,2) is compared as DECIMAL. The tests run from whole words
  // to parts of the text, and the first match wins.
  const std::string word = type.substr(0, type.find_first_of(" (\t"));
  if (word == "DATE" || word == "DATETIME" || word == "TIMESTAMP")
    return TFieldType::ftDateTime;
  if (word == "BOOLEAN" || word == "BOOL")
    return TFieldType::ftBoolean;
  if (word == "BLOB")
    return TFieldType::ftBlob;
  if (Contains(type, "CURRENCY") || Contains(type, "MONEY"))
    return TFieldType::ftCurrency;
  // SQLite's own affinity rules.
  if (Contains(type, "INT"))
    return TFieldType::ftInteger;
  // Comes after the INT test, so FLOATING POINT, which contains INT, counts as an integer, as it
  // does in SQLite.
  if (Contains(type, "REAL") || Contains(type, "FLOA") || Contains(type, "DOUB"))
    return TFieldType::ftFloat;
  // Of the types SQLite gives numeric affinity, those that name a number.
  if (word == "NUMERIC" || word == "DECIMAL")
    return TFieldType::ftFloat;
  return TFieldType::ftString;
}

int DeclaredSize(const std::string& declared) {
  const size_t open = declared.find('(');
  if (open == std::string::npos)
    return 0;
  const size_t first = declared.find_first_not_of(" \t", open + 1);
  if (first == std::string::npos)
    return 0;
  int size = 0;
  // Parsing stops at the first character that is no digit, so "(10,2)" gives 10. Text such as MAX,
  // a negative number or one too large for an int ends as 0.
  const auto [ptr, ec] =
      std::from_chars(declared.data() + first, declared.data() + declared.size(), size);
  return ec == std::errc() && size > 0 ? size : 0;
}

TFieldType FieldTypeOfValues(const TPackedRecords& records, int column) {
  bool anyInteger = false;
  bool anyReal = false;
  for (size_t record = 0; record < records.size(); ++record) {
    const TFieldValue value = records.Value(record, static_cast<size_t>(column));
    if (std::holds_alternative<int64_t>(value)) {
      anyInteger = true;
    } else if (std::holds_alternative<double>(value)) {
      anyReal = true;
    } else if (!std::holds_alternative<std::monostate>(value)) {
      // One value that is neither a number nor null decides the column, so the scan stops here.
      return TFieldType::ftString;
    }
  }
  // A single real is enough: 1, null and 2.5 make a float column.
  if (anyReal)
    return TFieldType::ftFloat;
  return anyInteger ? TFieldType::ftInteger : TFieldType::ftString;
}

TFieldValue ToFieldType(const TFieldValue& stored, TFieldType type) {
  const auto* text = std::get_if<std::string>(&stored);
  const auto* integer = std::get_if<int64_t>(&stored);
  const auto* real = std::get_if<double>(&stored);
  switch (type) {
    case TFieldType::ftInteger:
      // Only text is parsed; a real such as 2.5 is left alone rather than cut to 2.
      if (int64_t i = 0; text && TryParseNumber(*text, i))
        return i;
      break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      // An integer stays one: a double would lose the digits of a large one.
      if (double d = 0; text && TryParseNumber(*text, d) && std::isfinite(d))
        return d;
      break;
    case TFieldType::ftBoolean:
      if (integer)
        return *integer != 0;
      if (text && SameText(Trim(*text), "True"))
        return true;
      if (text && SameText(Trim(*text), "False"))
        return false;
      break;
    case TFieldType::ftDateTime:
      if (TDateTime t; text && TryISOToDateTime(Trim(*text), t))
        return t;
      // 86400 seconds give 25569 + 1 = 25570, which is 1970-01-02.
      if (integer)
        return TDateTime{kUnixEpoch + static_cast<double>(*integer) / kSecondsPerDay};
      // Julian day 2440587.5 gives 25569, the Unix epoch again.
      if (real)
        return TDateTime{*real - kJulianDayOfDay0};
      break;
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftBlob:
      break;
  }
  return stored;
}

}  // namespace merivo
