#pragma once

#include <merivo/wordproc/docx/OpcPackage.h>

namespace merivo::wordproc {

// The main document part of a new document.
inline constexpr const char* kMainPart = "word/document.xml";

// The parts of a new, empty document: content types, relationships, a main document part
// with A4 page setup, a default style sheet and settings.
TOpcPackage DefaultPackage();

}  // namespace merivo::wordproc
