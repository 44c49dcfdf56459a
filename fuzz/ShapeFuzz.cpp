// Feeds arbitrary XML to the shape reader: the input stands in a run of a one-paragraph
// body (a w:drawing, w:pict, w:object or mc:AlternateContent, as the corpus shows), and
// the document must be refused with EOleException or survive writing and reading again.
#include "FuzzDocx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string run(reinterpret_cast<const char*>(data), size);
  merivo::fuzz::ReadWriteRead(merivo::fuzz::AsDocx(
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><w:body><w:p><w:r>" +
      run + "</w:r></w:p></w:body></w:document>"));
  return 0;
}
