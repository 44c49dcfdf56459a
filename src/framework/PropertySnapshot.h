#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

// The values of an object's published properties (owned objects by content), taken so
// that they can be put back after a failed change.
class MERIVO_EXPORT TPropertySnapshot {
 public:
  explicit TPropertySnapshot(TPersistent& object);
  // Puts the values back into object, which is of the class the snapshot was taken of.
  // Best effort: a value that its setter refuses is left out, as this runs while
  // another failure is being reported.
  void Restore(TPersistent& object) const;

 private:
  enum class TObjectKind { None, Strings, Collection, Other };
  struct TValue {
    std::string Text;
    bool Flag = false;
    int64_t Number = 0;
    uint64_t Bits = 0;
    TComponent* Component = nullptr;
    std::any Event;
    TObjectKind ObjectKind = TObjectKind::None;
    std::vector<std::string> Lines;
    std::vector<TPropertySnapshot> Parts;  // collection items, or the one nested object
  };
  static void RestoreValue(const TPropInfo& info, const TValue& value);

  std::vector<TValue> FValues;
};

}  // namespace merivo
