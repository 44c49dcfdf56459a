#include "wordproc/docx/MainPartReader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "wordproc/docx/BodyPieces.h"
#include "wordproc/docx/DocxReader.h"
#include "wordproc/docx/FileError.h"
#include "wordproc/docx/PictureXml.h"
#include "wordproc/docx/SafeXml.h"
#include "wordproc/model/Document.h"

namespace merivo::wordproc {

namespace {

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kStrictWordNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
// The element the pieces of the body are parsed in, in place of the body.
constexpr std::string_view kPieceStart = "<w:body>";
constexpr std::string_view kPieceEnd = "</w:body>";

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// The body of a parsed main part, once its root has been found to be a WordprocessingML
// document.
pugi::xml_node BodyOf(const pugi::xml_document& xml, const std::string& fileName,
                      const std::string& mainPart) {
  pugi::xml_node root = xml.document_element();
  if (Is(root, "w:document") &&
      std::strcmp(root.attribute("xmlns:w").value(), kStrictWordNs) == 0) {
    FailRead(fileName,
             "it is saved as Strict Open XML, which is not supported (save it as a "
             "Word Document)");
  }
  if (!Is(root, "w:document") || std::strcmp(root.attribute("xmlns:w").value(), kWordNs) != 0) {
    FailRead(fileName, mainPart + " is not a WordprocessingML document");
  }
  pugi::xml_node body = root.child("w:body");
  if (!body) {
    FailRead(fileName, mainPart + " has no body");
  }
  return body;
}

// The encoding the XML parser reads a part in, as its first bytes tell: a byte order mark,
// the declaration.
pugi::xml_encoding EncodingOf(const std::string& start) {
  size_t known = std::min<size_t>(start.size(), 4);
  if (start.compare(0, 4, "<?xm") == 0) {
    known = std::min(start.find("?>"), start.size());
  }
  pugi::xml_document probe;
  return probe.load_buffer(start.data(), known, pugi::parse_minimal, pugi::encoding_auto).encoding;
}

class TMainPartReader {
 public:
  TMainPartReader(const std::string& mainPart, const std::string& fileName, TDocument& document,
                  TLinkTargets links)
      : FMainPart(mainPart),
        FFileName(fileName),
        FDocument(document),
        FBody(fileName, document.Main(), std::move(links)),
        FPieces([this](const TBodyPiece& piece) { Read(piece); }) {
    FNamespaces.append_child("namespaces");
  }

  void Add(const char* data, size_t size);
  uint32_t Finish(pugi::xml_document& frame);

 private:
  void Read(const TBodyPiece& piece);
  // The first w:sectPr of the body gives the document's section properties.
  void ReadSection(const pugi::xml_node& parent);
  uint32_t FinishPieces(pugi::xml_document& frame);
  uint32_t FinishWhole(pugi::xml_document& frame);

  const std::string& FMainPart;
  const std::string& FFileName;
  TDocument& FDocument;
  TBodyReader FBody;
  TBodyPieces FPieces;
  // Set once the part is read in pieces: the encoding they are parsed in.
  std::optional<pugi::xml_encoding> FEncoding;
  bool FEncodingKnown = false;
  // The part while it may be read whole.
  std::string FHeld;
  std::string FText;  // the piece being parsed
  // The namespace declarations made inside the body so far, on the root of this document.
  pugi::xml_document FNamespaces;
  bool FSectionRead = false;
  uint32_t FDrawingIds = 0;
};

void TMainPartReader::Add(const char* data, size_t size) {
  if (FEncoding) {
    FPieces.Add(data, size);
    return;
  }
  FHeld.append(data, size);
  if (FHeld.size() > TBodyPieces::kPieceSize && !FEncodingKnown) {
    FEncodingKnown = true;
    const pugi::xml_encoding encoding = EncodingOf(FHeld);
    if (encoding == pugi::encoding_utf8 || encoding == pugi::encoding_latin1) {
      FEncoding = encoding;
      FPieces.Add(FHeld.data(), FHeld.size());
      FHeld = std::string();
    }
  }
}

void TMainPartReader::Read(const TBodyPiece& piece) {
  const bool table = piece.Kind == TBodyPiece::TKind::Table;
  FText.assign(kPieceStart);
  if (table && !piece.Opens) {
    FText += piece.TableTag;
  }
  const size_t prefix = FText.size();
  FText += piece.Bytes;
  if (piece.Complete) {
    FText += table && !piece.Closes ? "</w:tbl>" : "";
    FText += kPieceEnd;
  }
  FDrawingIds = std::max(FDrawingIds, LargestDrawingId(FText));
  pugi::xml_document xml;
  // The wrapper's start stands just before the piece, its end just after it.
  const TXmlPlace place{1, [&](size_t offset) {
                          return piece.At + std::min(offset, prefix + piece.Bytes.size()) - prefix;
                        }};
  LoadXmlPiece(xml, FText, *FEncoding, place, FFileName, FMainPart);
  pugi::xml_node parent = xml.document_element();
  HoistNamespaces(FNamespaces.document_element(), parent);
  if (table) {
    FBody.TablePart(parent.child("w:tbl"), piece.Opens, piece.Closes);
  } else {
    FBody.Blocks(parent);
    ReadSection(parent);
  }
}

void TMainPartReader::ReadSection(const pugi::xml_node& parent) {
  if (pugi::xml_node sectPr = parent.child("w:sectPr"); sectPr && !FSectionRead) {
    FDocument.SetSectionPropsXml(NodeXml(sectPr));
    FSectionRead = true;
  }
}

uint32_t TMainPartReader::Finish(pugi::xml_document& frame) {
  return FEncoding ? FinishPieces(frame) : FinishWhole(frame);
}

uint32_t TMainPartReader::FinishPieces(pugi::xml_document& frame) {
  FPieces.Finish();
  FBody.Finish();
  const std::string& head = FPieces.Head();
  std::string text = head + FPieces.Tail();
  FDrawingIds = std::max(FDrawingIds, LargestDrawingId(text));
  pugi::xml_document xml;
  const TXmlPlace place{0, [&](size_t offset) {
                          return offset < head.size() ? offset
                                                      : FPieces.TailAt() + offset - head.size();
                        }};
  LoadXmlPiece(xml, text, pugi::encoding_auto, place, FFileName, FMainPart);
  pugi::xml_node body = BodyOf(xml, FFileName, FMainPart);
  HoistNamespaces(xml.document_element(), body);
  HoistNamespaces(xml.document_element(), FNamespaces.document_element());
  frame.reset(xml);
  return FDrawingIds;
}

uint32_t TMainPartReader::FinishWhole(pugi::xml_document& frame) {
  const uint32_t drawingIds = LargestDrawingId(FHeld);
  pugi::xml_document xml;
  LoadXmlInPlace(xml, FHeld, FFileName, FMainPart);
  pugi::xml_node body = BodyOf(xml, FFileName, FMainPart);
  HoistNamespaces(xml.document_element(), body);
  FBody.Blocks(body);
  FBody.Finish();
  ReadSection(body);
  frame.reset(xml);
  return drawingIds;
}

}  // namespace

uint32_t ReadMainPart(TOpcPackage& parts, const std::string& mainPart, const std::string& fileName,
                      TDocument& document, pugi::xml_document& frame) {
  TMainPartReader reader(mainPart, fileName, document, LinkTargets(parts, mainPart));
  parts.ReleaseInPieces(mainPart,
                        [&reader](const char* data, size_t size) { reader.Add(data, size); });
  return reader.Finish(frame);
}

}  // namespace merivo::wordproc
