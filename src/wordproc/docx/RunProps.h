#pragma once

#include <pugixml.hpp>
#include <string>

namespace merivo::wordproc {

// Whether the w:rPr element sets bold directly (w:b without a false value).
bool IsBold(const pugi::xml_node& runProps);
bool IsBold(const std::string& runPropsXml);

// The w:rPr XML with w:b and w:bCs set or removed to match bold; unchanged when it
// already says so. Empty when nothing is left to say.
std::string RunPropsWithBold(const std::string& runPropsXml, bool bold);

// Text escaped for element content and for attribute values.
void AppendEscaped(std::string& out, const std::string& text);

}  // namespace merivo::wordproc
