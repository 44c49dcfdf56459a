#pragma once

#include <string>

namespace merivo::wordproc {

enum class TFileFormat { Docx, Doc, Rtf, Odt, Unknown };

// The format of a document by its first bytes, whatever its name says.
TFileFormat DetectFormat(const std::string& bytes);

}  // namespace merivo::wordproc
