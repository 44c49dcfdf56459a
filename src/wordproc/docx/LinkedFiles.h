#pragma once

#include <string>

namespace merivo::wordproc {

// A .docx file for LibreOffice to convert or print: unless OfficeSettings allows it, without
// the relationships to images, OLE objects and frames outside the document, which
// LibreOffice would fetch (a local file, a server) into what it makes. fileName names the
// document in error messages.
std::string ForOffice(const std::string& docx, const std::string& fileName);

}  // namespace merivo::wordproc
