#pragma once

#include <string>
#include <utility>
#include <vector>

#include <merivo/framework/Export.h>

namespace merivo {

// A node of an HTML fragment as it was read: an element, with its name and its
// attributes' names in lower case and its children, or a text with its entities decoded.
struct MERIVO_EXPORT THtmlNode {
  bool IsText = false;
  std::string Name;
  std::string Text;
  std::vector<std::pair<std::string, std::string>> Attributes;
  std::vector<THtmlNode> Children;

  // The value of an attribute (its name in lower case); empty when the element has none.
  std::string Attribute(const std::string& name) const;
};

// The deepest an element of a fragment is read; what lies deeper is left out.
inline constexpr int kMaxHtmlDepth = 200;

// Reads an HTML fragment in UTF-8 through libxml2's HTML parser, which forgives what
// browsers forgive (unclosed elements, stray end tags) and never fetches anything. The
// result is an element "body" holding the fragment's nodes, inline ones among them as the
// parser leaves them. Comments and script and style elements are left out. Never raises:
// any text reads as some fragment.
MERIVO_EXPORT THtmlNode ParseHtml(const std::string& html);

// Whether an address may become a link of a report: an http or https address with a
// host, or a mailto address, without control characters. Anything else (javascript:,
// file:, data:, a relative path) may not.
MERIVO_EXPORT bool IsSafeLinkAddress(const std::string& address);

}  // namespace merivo
