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
// A HYPERLINK field (HyperlinkField.h) is a hyperlink too, as Word counts it: its start
// and end are the field's, its text the field's result, its address and sub-address those
// of its instruction.
inline constexpr const char* kLinkAddress = "merivo:address";
inline constexpr const char* kLinkEnd = "</w:hyperlink>";

// Whether an item is the start of a hyperlink: a w:hyperlink's start mark or the start
// of a HYPERLINK field.
bool IsLinkStart(const TInline& item);

// The address and sub-address of a hyperlink's start, entities expanded.
std::string LinkAddress(std::string_view startXml);
std::string LinkSubAddress(std::string_view startXml);

// The XML of a hyperlink's start with another address or sub-address: a w:hyperlink no
// longer names the relationship it was read with, a field's instruction is written anew.
std::string WithLinkAddress(std::string_view startXml, const std::string& address);
std::string WithLinkSubAddress(std::string_view startXml, const std::string& subAddress);

// The start mark's XML with an attribute set to a value (escaped here) or, for an empty
// value, without it.
std::string WithAttribute(std::string_view startXml, std::string_view name,
                          const std::string& value);

// A hyperlink's start mark in its paragraph.
struct TLinkPlace {
  TNodePtr<TParagraph> Paragraph;
  size_t Item = 0;
};

// The hyperlinks whose starts lie in the span between two anchors of one story (at its
// start, for an empty span), in story order.
std::vector<TLinkPlace> LinksBetween(const TAnchor& from, const TAnchor& to);

// The index of the item that ends a hyperlink in its paragraph (the item count when its
// end lies beyond).
size_t LinkEnd(const TLinkPlace& link);

// The text between a hyperlink's start and its end.
std::string LinkText(const TLinkPlace& link);

// Takes the hyperlink away and keeps its text: its start and end go.
void RemoveLink(const TLinkPlace& link);

// Puts text (in one paragraph) in place of the characters between two anchors and makes it
// a hyperlink to the address, in the formatting of the first replaced character with the
// character style given (none for an empty id). Returns the position after the text; start
// receives the position of its beginning.
TAnchor AddLink(const TAnchor& from, const TAnchor& to, const std::string& text,
                const std::string& address, const std::string& styleId, TAnchor& start);

}  // namespace merivo::wordproc
