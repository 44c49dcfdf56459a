// Feeds arbitrary bytes to the .docx reader and writes back what it reads: every input
// must either be refused with EOleException or give a document that can be written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "merivo/host/OleVariant.h"
#include "wordproc/docx/DocxReader.h"
#include "wordproc/docx/DocxWriter.h"
#include "wordproc/model/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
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
