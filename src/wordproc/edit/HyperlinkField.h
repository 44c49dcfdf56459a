#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace merivo::wordproc {

// A HYPERLINK field: HYPERLINK "address" \l "sub-address" and other switches, as Word and
// LibreOffice write links in fields. Its code is kept in the field's start item: a simple
// field's start tag (w:fldSimple, the instruction in w:instr) or the runs of a complex
// field from its begin to its separator (the instruction in their w:instrText elements).
struct THyperlinkCode {
  std::string Address;
  std::string SubAddress;
  // The other switches with their arguments, as written, each after a blank.
  std::string Switches;
};

// The hyperlink of a field's start item; nullopt when the field is no HYPERLINK field, or
// its code holds another field, whose parts the instruction could not be told from.
std::optional<THyperlinkCode> ReadHyperlinkField(std::string_view startXml);

// The start item's XML with the instruction of the code given: a complex field's first
// w:instrText holds all of it and the others none.
std::string WithHyperlinkCode(std::string_view startXml, const THyperlinkCode& code);

}  // namespace merivo::wordproc
