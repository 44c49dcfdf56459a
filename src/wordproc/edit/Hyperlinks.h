#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Position.h>

namespace merivo::wordproc {

// A hyperlink is a pair of zero-length marks around its text: the start of a w:hyperlink
// element and its end. Its address is that of the relationship it names (r:id), which the
// file layer puts into the start mark as it is read, or the address this layer has given
// it, under kLinkAddress; the file layer writes a link whose start has no r:id with a
// relationship of its own. Its sub-address is the bookmark it leads to (w:anchor).
inline constexpr const char* kLinkAddress = "merivo:address";
inline constexpr const char* kLinkEnd = "</w:hyperlink>";

// Whether an item is the start of a hyperlink.
bool IsLinkStart(const TInline& item);

// The address and sub-address of a hyperlink's start mark, entities expanded.
std::string LinkAddress(std::string_view startXml);
std::string LinkSubAddress(std::string_view startXml);

// The start mark's XML with an attribute set to a value (escaped here) or, for an empty
// value, without it.
std::string WithAttribute(std::string_view startXml, std::string_view name,
                          const std::string& value);

// A hyperlink's start mark in its paragraph.
struct TLinkPlace {
  TNodePtr<TParagraph> Paragraph;
  size_t Item = 0;
};

// The hyperlinks whose start marks lie between two anchors of one story, in story order.
std::vector<TLinkPlace> LinksBetween(const TAnchor& from, const TAnchor& to);

// The text between a hyperlink's start mark and its end.
std::string LinkText(const TLinkPlace& link);

// Puts text (in one paragraph) in place of the characters between two anchors and makes it
// a hyperlink to the address, in the formatting of the first replaced character. Returns
// the position after the text; start receives the position of its beginning.
TAnchor AddLink(const TAnchor& from, const TAnchor& to, const std::string& text,
                const std::string& address, TAnchor& start);

}  // namespace merivo::wordproc
