#pragma once

#include <string>

namespace merivo::wordproc {

class TDocument;

// The .docx file of a document: its package with the main document part written from the
// model, every other part as it was. A document without a package gets the parts of a new
// document. fileName names the file in error messages.
std::string WriteDocx(const TDocument& document, const std::string& fileName);

}  // namespace merivo::wordproc
