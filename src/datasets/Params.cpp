/*
 * Searches the pairs from the front; setting a value overwrites the match or appends a pair.
 */
#include <merivo/datasets/Params.h>

namespace merivo {

void TParams::SetValue(const std::string& name, TFieldValue value) {
  for (auto& [itemName, itemValue] : FItems) {
    if (SameText(itemName, name)) {
      itemValue = std::move(value);
      return;
    }
  }
  // Growing the vector may move its items, which invalidates pointers Find returned earlier.
  FItems.emplace_back(name, std::move(value));
}

const TFieldValue* TParams::Find(const std::string& name) const {
  for (const auto& [itemName, itemValue] : FItems) {
    if (SameText(itemName, name))
      return &itemValue;
  }
  return nullptr;
}

}  // namespace merivo
