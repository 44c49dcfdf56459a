// What the fuzz targets of the .docx reader share: a package around a main document part,
// and the round trip every input that is read must survive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/docx/DefaultPackage.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::fuzz {

inline std::string AsDocx(const std::string& documentXml) {
  std::vector<wordproc::TZipEntry> entries = wordproc::DefaultPackage().Entries();
  std::vector<const wordproc::TZipEntry*> pointers;
  for (wordproc::TZipEntry& entry : entries) {
    if (entry.Name == wordproc::kMainPart) {
      entry.Data = documentXml;
    }
    pointers.push_back(&entry);
  }
  return wordproc::WriteZip(pointers, "fuzz.docx");
}

// Whether text holds only characters XML 1.0 allows, none of them as a reference.
inline bool HoldsOnlyXmlChars(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
        (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
         static_cast<unsigned char>(text[i + 2]) >= 0xBE) ||
        (c == 0xED && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0)) {
      return false;
    }
  }
  return true;
}

// Reads the file; one that is read must be written, hold only XML characters in its main
// part, and read again.
inline void ReadWriteRead(const std::string& bytes) {
  wordproc::TDocument document;
  try {
    wordproc::ReadDocx(bytes, "fuzz.docx", document);
  } catch (const EOleException&) {
    return;
  }
  const std::string written = wordproc::WriteDocx(document, "fuzz.docx");
  for (const wordproc::TZipEntry& entry : wordproc::ReadZip(written, "fuzz.docx")) {
    if (entry.Name == wordproc::kMainPart && !HoldsOnlyXmlChars(entry.Data)) {
      __builtin_trap();
    }
  }
  wordproc::TDocument again;
  wordproc::ReadDocx(written, "fuzz.docx", again);
}

}  // namespace merivo::fuzz
