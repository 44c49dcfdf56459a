/*
 * Collects the document properties whose values are text, built-in ones first, as live objects the
 * caller can write back to.
 */
#include <merivo/core/TextProperties.h>

namespace merivo {

namespace {

const char* const kBuiltInProperties[] = {"Title", "Subject", "Keywords", "Comments"};
// The type of a text property (msoPropertyTypeString).
constexpr int64_t msoPropertyTypeString = 4;

}  // namespace

std::vector<OleVariant> TextProperties(const OleVariant& wordDoc) {
  std::vector<OleVariant> properties;
  const OleVariant builtIn = wordDoc.Get("BuiltInDocumentProperties");
  // Built-in properties are fetched by name, custom ones by position from 1.
  for (const char* name : kBuiltInProperties)
    properties.push_back(builtIn.Call("Item", {name}));
  const OleVariant custom = wordDoc.Get("CustomDocumentProperties");
  const int64_t count = custom.Get("Count").AsInteger();
  for (int64_t i = 1; i <= count; ++i) {
    OleVariant property = custom.Call("Item", {i});
    // Numbers, dates and yes/no values are left out, since tags can stand in text alone.
    if (property.Get("Type").AsInteger() == msoPropertyTypeString)
      properties.push_back(std::move(property));
  }
  return properties;
}

}  // namespace merivo
