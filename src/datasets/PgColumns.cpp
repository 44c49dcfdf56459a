#include <merivo/datasets/PgColumns.h>

#include <cmath>

#include <merivo/datasets/PgLibrary.h>

namespace merivo {

namespace {

// The type oids of PostgreSQL's built-in types (they never change).
enum : unsigned int {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestamptz = 1184,
  kTimetz = 1266,
  kNumeric = 1700,
};

// The variable-length header that PostgreSQL counts in a type modifier.
constexpr int kTypeModifierHeader = 4;

// "2026-12-22 14:05:00+01" without its zone; "14:05:00+05:30" too.
std::string WithoutZone(const std::string& text, unsigned int typeOid) {
  if (typeOid != kTimestamptz && typeOid != kTimetz)
    return text;
  // The zone follows the seconds: the date's own "-"s come before the first ":".
  const size_t colon = text.find(':');
  const size_t zone = colon == std::string::npos ? colon : text.find_first_of("+-", colon);
  return zone == std::string::npos ? text : text.substr(0, zone);
}

TFieldValue DateTimeValue(const std::string& text, unsigned int typeOid) {
  std::string iso = WithoutZone(text, typeOid);
  // A time of day is a date-time on day 0.
  if (typeOid == kTime || typeOid == kTimetz)
    iso = "1899-12-30 " + iso;
  TDateTime value;
  if (TryISOToDateTime(iso, value))
    return value;
  return text;
}

TFieldValue MoneyValue(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-')
      digits += c;
  }
  double d = 0;
  if (TryParseNumber(digits, d))
    return d;
  return text;
}

std::string Unescaped(const std::string& text) {
  size_t length = 0;
  unsigned char* bytes =
      Libpq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text.c_str()), &length);
  if (!bytes)
    return text;
  std::string value(reinterpret_cast<const char*>(bytes), length);
  Libpq().PQfreemem(bytes);
  return value;
}

}  // namespace

TFieldType PgFieldType(unsigned int typeOid) {
  switch (typeOid) {
    case kInt2:
    case kInt4:
    case kInt8:
      return TFieldType::ftInteger;
    case kNumeric:
    case kFloat4:
    case kFloat8:
      return TFieldType::ftFloat;
    case kMoney:
      return TFieldType::ftCurrency;
    case kBool:
      return TFieldType::ftBoolean;
    case kDate:
    case kTime:
    case kTimetz:
    case kTimestamp:
    case kTimestamptz:
      return TFieldType::ftDateTime;
    case kBytea:
      return TFieldType::ftBlob;
    default:
      return TFieldType::ftString;
  }
}

int PgDeclaredSize(unsigned int typeOid, int typeModifier) {
  if (typeModifier < kTypeModifierHeader)
    return 0;
  switch (typeOid) {
    case kBpchar:
    case kVarchar:
      return typeModifier - kTypeModifierHeader;
    case kNumeric:
      return (typeModifier - kTypeModifierHeader) >> 16;
    default:
      return 0;
  }
}

TFieldValue PgFieldValue(const std::string& text, unsigned int typeOid, TFieldType type) {
  switch (type) {
    case TFieldType::ftInteger:
      if (int64_t i = 0; TryParseNumber(text, i))
        return i;
      break;
    case TFieldType::ftFloat:
      if (double d = 0; TryParseNumber(text, d) && std::isfinite(d))
        return d;
      break;
    case TFieldType::ftCurrency:
      return MoneyValue(text);
    case TFieldType::ftBoolean:
      return text == "t";
    case TFieldType::ftDateTime:
      return DateTimeValue(text, typeOid);
    case TFieldType::ftBlob:
      return Unescaped(text);
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
      break;
  }
  return text;
}

}  // namespace merivo
