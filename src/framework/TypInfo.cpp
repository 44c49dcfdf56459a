/*
 * Builds a list of named, typed properties whose values are reached through stored accessor
 * functions. GetPropList hands an empty list to the object's DefineProperties to fill; each Add
 * method sets the kind and keeps the accessors that go with it, and Find then looks an item up by
 * name. The Add methods only store the accessors and do not call them.
 */
#include <merivo/framework/TypInfo.h>

namespace merivo {

void TPropertyList::AddString(const std::string& name, std::function<std::string()> get,
                              std::function<void(const std::string&)> set) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::String;
  info.GetString = std::move(get);
  info.SetString = std::move(set);
  FItems.push_back(std::move(info));
}

void TPropertyList::AddBoolean(const std::string& name, std::function<bool()> get,
                               std::function<void(bool)> set) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::Boolean;
  info.GetBool = std::move(get);
  info.SetBool = std::move(set);
  FItems.push_back(std::move(info));
}

void TPropertyList::AddInteger(const std::string& name, std::function<int64_t()> get,
                               std::function<void(int64_t)> set, int64_t min, int64_t max) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::Integer;
  info.GetInt = std::move(get);
  info.SetInt = std::move(set);
  info.MinInt = min;
  info.MaxInt = max;
  FItems.push_back(std::move(info));
}

void TPropertyList::AddInt(const std::string& name, std::function<int()> get,
                           std::function<void(int)> set, int min, int max) {
  // Widens the int accessors to the 64-bit ones AddInteger keeps. The bounds are recorded but not
  // applied here, so a caller of SetInt must keep to them; the cast back to int preserves only
  // values that fit.
  AddInteger(
      name, [get = std::move(get)] { return get(); },
      [set = std::move(set)](int64_t v) { set(static_cast<int>(v)); }, min, max);
}

void TPropertyList::AddSet(const std::string& name, std::vector<std::string> elements,
                           std::function<uint64_t()> get, std::function<void(uint64_t)> set) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::Set;
  info.SetElements = std::move(elements);
  info.GetSet = std::move(get);
  info.SetSet = std::move(set);
  FItems.push_back(std::move(info));
}

// No setter is stored, so the object itself cannot be replaced through the list.
void TPropertyList::AddObject(const std::string& name, std::function<TPersistent*()> get) {
  TPropInfo info;
  info.Name = name;
  info.Kind = TPropKind::Object;
  info.GetObject = std::move(get);
  FItems.push_back(std::move(info));
}

// Of names equal but for case, the first added wins. The pointer leads into the list and must not
// outlive it.
const TPropInfo* TPropertyList::Find(const std::string& name) const {
  for (const TPropInfo& info : FItems) {
    if (SameText(info.Name, name))
      return &info;
  }
  return nullptr;
}

TPropertyList GetPropList(TPersistent& object) {
  TPropertyList props;
  object.DefineProperties(props);
  return props;
}

}  // namespace merivo
