#pragma once

#include <string>

#include "merivo/support/TestWord.h"

namespace merivo::test {

// Writes a document described block by block to fileName as a .docx template.
inline void SaveTemplate(const TTestDocument& document, const std::string& fileName) {
  TTestWord word;
  const OleVariant doc = word.Open(document);
  doc.Call("SaveAs", {OleVariant::ByRef(fileName), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
}

}  // namespace merivo::test
