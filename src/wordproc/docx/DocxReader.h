#pragma once

#include <string>

namespace merivo::wordproc {

class TDocument;

// Reads a .docx file held in memory into an empty document: the main story, its tables
// and shapes, the body's section properties and the package with every other part.
// Bad input raises EOleException naming fileName and the fault.
void ReadDocx(const std::string& bytes, const std::string& fileName, TDocument& document);

// The same for the .docx file at path, which stays open while the document's package lives:
// parts the document only carries along are copied from it when the document is saved.
void ReadDocxFile(const std::string& path, const std::string& fileName, TDocument& document);

}  // namespace merivo::wordproc
