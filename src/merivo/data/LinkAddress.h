#pragma once

#include <optional>
#include <string>

#include <merivo/core/Merivo.h>

namespace merivo {

// The NAME of a hyperlink (a Word Hyperlink object) whose address is the tag <#NAME> or
// <#link:NAME> in the marks given, percent-encoded or not, and split at its "#" into an
// address and a sub-address as Word may keep it; nullopt for any other address.
std::optional<std::string> LinkAddressTag(const OleVariant& hyperlink, const TWRMarks& marks);

}  // namespace merivo
