/*
 * Sets up the built-in property list in a fixed order, finds properties by name and tells whether
 * a list holds a changed one.
 */
#include <merivo/wordproc/model/Properties.h>

#include <algorithm>

#include <merivo/framework/SysUtils.h>

namespace merivo::wordproc {

namespace {

bool AnyChanged(const std::vector<TDocumentProperty>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const TDocumentProperty& property) { return property.Changed(); });
}

}  // namespace

TDocumentProperty* FindProperty(std::vector<TDocumentProperty>& list, const std::string& name) {
  for (TDocumentProperty& property : list) {
    // The first match wins; the pointer goes into the vector, so adding to the list may leave it
    // dangling.
    if (SameText(property.Name, name))
      return &property;
  }
  return nullptr;
}

TDocumentProperties::TDocumentProperties() {
  // Value and ReadValue start out equal, so a property nobody has set counts as unchanged.
  for (const std::string& name : BuiltInPropertyNames())
    BuiltIn.push_back({name, "", true, ""});
}

bool TDocumentProperties::BuiltInChanged() const {
  return AnyChanged(BuiltIn);
}

bool TDocumentProperties::CustomChanged() const {
  return AnyChanged(Custom);
}

const std::vector<std::string>& BuiltInPropertyNames() {
  static const std::vector<std::string> names{"Title", "Subject", "Keywords", "Comments"};
  return names;
}

}  // namespace merivo::wordproc
