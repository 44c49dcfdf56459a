#pragma once

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace merivo::wordproc {

// Whether the w:rPr element sets bold directly (w:b without a false value).
bool IsBold(const pugi::xml_node& runProps);
bool IsBold(const std::string& runPropsXml);

// The w:rPr XML with w:b and w:bCs set or removed to match bold; unchanged when it
// already says so. Empty when nothing is left to say.
std::string RunPropsWithBold(const std::string& runPropsXml, bool bold);

// The w:rPr XML with the given elements (such as "<w:i/>") in place of those of the same
// names, each where the schema puts it.
std::string RunPropsWith(const std::string& runPropsXml, const std::vector<std::string>& elements);

}  // namespace merivo::wordproc
