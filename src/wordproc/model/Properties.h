#pragma once

#include <optional>
#include <string>
#include <vector>

namespace merivo::wordproc {

// A document property: a built-in one (Title, Subject, Keywords, Comments) or a custom
// one. Only text properties take new values; the others are carried as the file had
// them.
struct TDocumentProperty {
  std::string Name;
  std::string Value;
  bool IsText = true;
  // The value as read, to tell whether it has changed.
  std::string ReadValue;

  bool Changed() const { return Value != ReadValue; }
};

// The document's properties that the model reads. The built-in ones are always there
// (empty when the file has none), in the order BuiltInPropertyNames gives.
struct TDocumentProperties {
  TDocumentProperties();

  std::vector<TDocumentProperty> BuiltIn;
  std::vector<TDocumentProperty> Custom;

  bool BuiltInChanged() const;
  bool CustomChanged() const;
};

// A property of a list by name, matched without regard to case; null when there is none.
TDocumentProperty* FindProperty(std::vector<TDocumentProperty>& list, const std::string& name);

// The names of the built-in properties the model holds, in this order.
const std::vector<std::string>& BuiltInPropertyNames();

}  // namespace merivo::wordproc
