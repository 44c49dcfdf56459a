#pragma once

#include <pugixml.hpp>
#include <string>

namespace merivo::wordproc {

// The deepest nesting of elements a part may have.
inline constexpr int kMaxXmlDepth = 1000;

// Parses one XML part of a document. Malformed XML, any DOCTYPE (and so any entity
// declaration) and elements nested deeper than kMaxXmlDepth raise EOleException naming
// the file and the part: nothing is ever expanded or fetched. Whitespace-only text is
// kept, as Word relies on it in w:t.
void LoadXml(pugi::xml_document& doc, const std::string& bytes, const std::string& fileName,
             const std::string& partName);

// The same, parsing in the caller's buffer, which must outlive doc (no copy of a large part).
void LoadXmlInPlace(pugi::xml_document& doc, std::string& bytes, const std::string& fileName,
                    const std::string& partName);

// The XML of a node, written without indentation or added whitespace.
std::string NodeXml(const pugi::xml_node& node);

// A whole part: the declaration Office writes, then the root element.
std::string DocumentXml(const pugi::xml_document& doc);

}  // namespace merivo::wordproc
