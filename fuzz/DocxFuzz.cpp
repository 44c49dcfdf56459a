// Feeds arbitrary bytes to the .docx reader and writes back what it reads: every input
// must either be refused with EOleException or give a document that can be written and
// read again. Input that is no zip archive is taken as the main document part of one, so
// that the XML reader is reached without the checksums of the archive in the way; a
// comment after its body's start makes it larger than a piece, so that it is read in
// pieces as a large part is.
#include <merivo/wordproc/docx/BodyPieces.h>
#include "FuzzDocx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 2, "PK") != 0) {
    if (const size_t body = bytes.find("<w:body>"); body != std::string::npos) {
      bytes.insert(body + 8,
                   "<!--" + std::string(merivo::wordproc::TBodyPieces::kPieceSize, ' ') + "-->");
    }
    bytes = merivo::fuzz::AsDocx(bytes);
  }
  merivo::fuzz::ReadWriteRead(bytes);
  return 0;
}
