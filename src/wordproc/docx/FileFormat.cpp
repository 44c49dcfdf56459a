/*
 * Matches the leading bytes against known signatures in turn; input shorter than a signature, even
 * empty, does not match it.
 */
#include <merivo/wordproc/docx/FileFormat.h>

namespace merivo::wordproc {

TFileFormat DetectFormat(const std::string& bytes) {
  static const std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // An OpenDocument file begins with an uncompressed entry "mimetype" holding its type.
  static const std::string odtMime = "mimetypeapplication/vnd.oasis.opendocument.text";
  if (bytes.compare(0, 4, "PK\x03\x04") == 0) {
    // The name follows the 30-byte ZIP local header; the size test comes first because compare
    // throws when its position lies past the end.
    const bool odt =
        bytes.size() >= 30 + odtMime.size() && bytes.compare(30, odtMime.size(), odtMime) == 0;
    return odt ? TFileFormat::Odt : TFileFormat::Docx;
  }
  if (bytes.compare(0, ole.size(), ole) == 0) {
    return TFileFormat::Doc;
  }
  if (bytes.compare(0, 5, "{\\rtf") == 0) {
    return TFileFormat::Rtf;
  }
  return TFileFormat::Unknown;
}

}  // namespace merivo::wordproc
