#include "datasets/Records.h"

#include <algorithm>

namespace merivo {

int WidestValue(const TRecords& records, int column) {
  size_t widest = 1;
  for (const TRecord& record : records) {
    if (static_cast<size_t>(column) < record.size()) {
      widest = std::max(widest, Utf8Length(FieldValueText(record[static_cast<size_t>(column)])));
    }
  }
  return static_cast<int>(widest);
}

}  // namespace merivo
