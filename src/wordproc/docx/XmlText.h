#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivo::wordproc {

// Appends text for element content: escaped, with characters XML cannot hold left out
// and bytes that are not UTF-8 replaced by U+FFFD.
void AppendXmlText(std::string& out, std::string_view text);

// Makes written XML hold only characters XML 1.0 allows, wherever they came from: C0
// controls other than tab, line feed and carriage return (raw or as character references)
// are dropped; U+FFFE, U+FFFF, surrogates and bytes that are not UTF-8 become U+FFFD.
void KeepXmlChars(std::string& xml);

// The value of an attribute of the first element of the given name in an XML fragment
// (names with their prefixes); nullopt when the element or the attribute is absent.
// hasElement tells whether the element is there.
std::optional<std::string> FindAttribute(std::string_view xml, std::string_view element,
                                         std::string_view attribute, bool* hasElement = nullptr);

// What an XML fragment does to the elements open around it: the end tags it has for
// elements it did not open, and the elements it leaves open, in order.
struct TTagBalance {
  std::vector<std::string> Closes;
  std::vector<std::string> Opens;
};
TTagBalance TagBalance(std::string_view xml);

}  // namespace merivo::wordproc
