#pragma once

#include <string>

namespace merivo {

// A value as it is written into the document: its line ends (CR LF, LF or CR) become line
// breaks (char 11), which Word keeps in the paragraph, so that a value never splits a
// paragraph or a numbered item.
std::string InOneParagraph(std::string value);

}  // namespace merivo
