// Feeds arbitrary bytes to the .docx reader and writes back what it reads: every input
// must either be refused with EOleException or give a document that can be written and
// read again. Input that is no zip archive is taken as the main document part of one, so
// that the XML reader is reached without the checksums of the archive in the way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "merivo/host/OleVariant.h"
#include "wordproc/docx/DefaultPackage.h"
#include "wordproc/docx/DocxReader.h"
#include "wordproc/docx/DocxWriter.h"
#include "wordproc/docx/Zip.h"
#include "wordproc/model/Document.h"

namespace {

std::string AsDocx(const std::string& documentXml) {
  std::vector<merivo::wordproc::TZipEntry> entries = merivo::wordproc::DefaultPackage().Entries();
  std::vector<const merivo::wordproc::TZipEntry*> pointers;
  for (merivo::wordproc::TZipEntry& entry : entries) {
    if (entry.Name == merivo::wordproc::kMainPart) {
      entry.Data = documentXml;
    }
    pointers.push_back(&entry);
  }
  return merivo::wordproc::WriteZip(pointers, "fuzz.docx");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 2, "PK") != 0) {
    bytes = AsDocx(bytes);
  }
  merivo::wordproc::TDocument document;
  try {
    merivo::wordproc::ReadDocx(bytes, "fuzz.docx", document);
  } catch (const merivo::EOleException&) {
    return 0;
  }
  const std::string written = merivo::wordproc::WriteDocx(document, "fuzz.docx");
  merivo::wordproc::TDocument again;
  merivo::wordproc::ReadDocx(written, "fuzz.docx", again);
  return 0;
}
