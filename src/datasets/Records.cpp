/*
 * Packs records of field values into one byte buffer and reads them back by record and field
 * number. Put writes a type byte followed by the value's bytes, and Get must mirror it exactly,
 * since nothing but that byte tells how far to move on. FStarts holds each record's offset; a
 * record ends where the next one starts, or at the end of the buffer for the last. Adding,
 * converting and truncating therefore have to keep both vectors in step.
 */
#include <merivo/datasets/Records.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace merivo {

namespace {

// The type byte of a packed value: its index in TFieldValue.
enum class TPacked : uint8_t { Null, Text, Integer, Real, Boolean, DateTime };

template <class T>
void PutBytes(std::vector<char>& bytes, const T& value) {
  const char* from = reinterpret_cast<const char*>(&value);
  bytes.insert(bytes.end(), from, from + sizeof(T));
}

template <class T>
T GetBytes(const char*& at) {
  T value;
  // Values lie at whatever offset the one before them ended, so they are copied out rather than
  // read through a cast pointer, which could be misaligned.
  std::memcpy(&value, at, sizeof(T));
  at += sizeof(T);
  return value;
}

// A text's length, seven bits a byte, the high bit set on every byte but the last.
void PutLength(std::vector<char>& bytes, size_t length) {
  // A length of 300 is written as 0xAC 0x02: the low seven bits (44) with the high bit set, then
  // 300 >> 7 = 2. GetLength adds them up again as 44 + (2 << 7).
  while (length >= 0x80) {
    bytes.push_back(static_cast<char>((length & 0x7f) | 0x80));
    length >>= 7;
  }
  bytes.push_back(static_cast<char>(length));
}

size_t GetLength(const char*& at) {
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<uint8_t>(*at++);
    // Widened before the shift, as an int would lose the upper bits of a long length.
    length |= static_cast<size_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80))
      return length;
  }
}

void Put(std::vector<char>& bytes, const TFieldValue& value) {
  // TPacked must list its names in the order of TFieldValue's alternatives, or Get would decode a
  // value as another type.
  bytes.push_back(static_cast<char>(value.index()));
  if (const auto* text = std::get_if<std::string>(&value)) {
    PutLength(bytes, text->size());
    bytes.insert(bytes.end(), text->begin(), text->end());
  } else if (const auto* integer = std::get_if<int64_t>(&value)) {
    PutBytes(bytes, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    PutBytes(bytes, *real);
  } else if (const auto* boolean = std::get_if<bool>(&value)) {
    bytes.push_back(*boolean ? 1 : 0);
  } else if (const auto* date = std::get_if<TDateTime>(&value)) {
    PutBytes(bytes, date->Value);
  }
}

// The value at `at`, which is moved past it; a value is read only when asked for.
TFieldValue Get(const char*& at, bool read) {
  switch (static_cast<TPacked>(*at++)) {
    case TPacked::Null:
      return std::monostate();
    case TPacked::Text: {
      const size_t length = GetLength(at);
      const char* text = at;
      // Moves past the text even when it is not wanted, so that skipping a field costs no string.
      at += length;
      return read ? TFieldValue(std::string(text, length)) : TFieldValue();
    }
    case TPacked::Integer:
      return GetBytes<int64_t>(at);
    case TPacked::Real:
      return GetBytes<double>(at);
    case TPacked::Boolean:
      return *at++ != 0;
    case TPacked::DateTime:
      return TDateTime{GetBytes<double>(at)};
  }
  return std::monostate();
}

}  // namespace

void TPackedRecords::Add(std::span<const TFieldValue> record) {
  FStarts.push_back({FBytes.size()});
  for (const TFieldValue& value : record)
    Put(FBytes, value);
}

TFieldValue TPackedRecords::Value(size_t record, size_t field) const {
  const char* at = FBytes.data() + FStarts[record].Offset;
  const char* end =
      FBytes.data() + (record + 1 < FStarts.size() ? FStarts[record + 1].Offset : FBytes.size());
  // Values differ in width, so a field is reached by stepping over those before it. The check
  // against end keeps a short record from running on into the next one's values.
  for (size_t i = 0; i < field && at < end; ++i)
    Get(at, false);
  return at < end ? Get(at, true) : TFieldValue();
}

void TPackedRecords::Convert(const std::function<TFieldValue(size_t, TFieldValue)>& convert) {
  TPackedRecords converted;
  converted.FStarts.reserve(FStarts.size());
  converted.FBytes.reserve(FBytes.size());
  const char* at = FBytes.data();
  for (size_t record = 0; record < FStarts.size(); ++record) {
    // Offsets are taken anew, because a converted value may need more or fewer bytes than the old
    // one. The records are replaced only after the loop, so an exception from convert leaves them
    // as they were.
    converted.FStarts.push_back({converted.FBytes.size()});
    const char* end =
        FBytes.data() + (record + 1 < FStarts.size() ? FStarts[record + 1].Offset : FBytes.size());
    for (size_t field = 0; at < end; ++field)
      Put(converted.FBytes, convert(field, Get(at, true)));
  }
  *this = std::move(converted);
}

void TPackedRecords::Truncate(size_t count) {
  if (count >= FStarts.size())
    return;
  // The bytes go first: their new end is read from FStarts[count], which the next line drops.
  FBytes.resize(FStarts[count].Offset);
  FStarts.resize(count);
}

void TPackedRecords::Finish() {
  FBytes.shrink_to_fit();
  FStarts.shrink_to_fit();
}

void TPackedRecords::clear() {
  FBytes.clear();
  FStarts.clear();
}

int WidestValue(const TRecords& records, int column) {
  size_t widest = 1;
  for (const TRecord& record : records) {
    // A record may hold fewer values than the column's index; it then has no say in the width.
    if (static_cast<size_t>(column) < record.size()) {
      widest = std::max(widest, Utf8Length(FieldValueText(record[static_cast<size_t>(column)])));
    }
  }
  return static_cast<int>(widest);
}

int WidestValue(const TPackedRecords& records, int column) {
  size_t widest = 1;
  for (size_t record = 0; record < records.size(); ++record) {
    widest = std::max(
        widest, Utf8Length(FieldValueText(records.Value(record, static_cast<size_t>(column)))));
  }
  return static_cast<int>(widest);
}

}  // namespace merivo
