#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merivo::wordproc {

// Readers of the XML fragments that the model carries (section properties, marks), for
// the few values it takes from them. Names are matched by their local part, whatever
// the namespace prefix.

// The start tag of the first element of the given local name at or after `from`, or
// empty; `found`, when given, receives where it begins.
std::string_view StartTag(std::string_view xml, std::string_view localName, size_t from = 0,
                          size_t* found = nullptr);

// The value of an attribute of the given local name in a start tag, as written (entities
// are not expanded: the values read here are numbers and identifiers).
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view localName);
std::optional<int64_t> IntAttribute(std::string_view tag, std::string_view localName);

// Text escaped for element content and for attribute values.
void AppendEscaped(std::string& out, const std::string& text);

}  // namespace merivo::wordproc
