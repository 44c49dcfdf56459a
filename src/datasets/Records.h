#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// The records a data source keeps in memory: one value per field, in field order.
using TRecord = std::vector<TFieldValue>;
using TRecords = std::vector<TRecord>;

// Records kept one after the other in one buffer, each value as a type byte and its bytes:
// a fifth of the memory of a vector of values per record, for results of a million rows
// that are read but not changed.
class MERIVO_EXPORT TPackedRecords {
 public:
  void Add(std::span<const TFieldValue> record);
  size_t size() const { return FStarts.size(); }
  bool empty() const { return FStarts.empty(); }
  // The value of a field; null past the fields the record holds.
  TFieldValue Value(size_t record, size_t field) const;
  // Every value replaced by convert(field, value).
  void Convert(const std::function<TFieldValue(size_t, TFieldValue)>& convert);
  // Keeps the first count records and drops the rest.
  void Truncate(size_t count);
  // Gives back the room kept for more records.
  void Finish();
  void clear();

 private:
  // Where each record starts in FBytes. A type of this library's own: a vector of a
  // standard type would share its functions with the packages that load the library,
  // which then could not be unloaded.
  struct TStart {
    size_t Offset;
  };
  std::vector<char> FBytes;
  std::vector<TStart> FStarts;
};

// The length in characters of the widest text of the column's values, at least 1, so
// that a column always has a width to share.
MERIVO_EXPORT int WidestValue(const TRecords& records, int column);
MERIVO_EXPORT int WidestValue(const TPackedRecords& records, int column);

}  // namespace merivo
