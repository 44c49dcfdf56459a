#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include <merivo/wordproc/docx/OpcPackage.h>

namespace merivo::wordproc {

class TDocument;

// Reads the main document part of parts into the document's main story and section
// properties, and leaves the part empty. A part in UTF-8 or Latin-1 that is larger than a
// piece is read piece by piece as it is inflated, so that a long body is never held or
// parsed whole; a smaller one, or one in another encoding, is parsed whole, which is
// quicker. frame receives the part without the body's content, the
// namespace declarations made inside the body moved to its root element. Returns the
// largest drawing id of the part. Bad XML and a part that is no WordprocessingML document
// raise EOleException naming fileName.
uint32_t ReadMainPart(TOpcPackage& parts, const std::string& mainPart, const std::string& fileName,
                      TDocument& document, pugi::xml_document& frame);

}  // namespace merivo::wordproc
