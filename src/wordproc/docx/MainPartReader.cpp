#include <merivo/wordproc/docx/MainPartReader.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include <merivo/wordproc/docx/BodyPieces.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/Namespaces.h>
#include <merivo/wordproc/docx/PictureXml.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

constexpr const char* kStrictWordNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// The namespace of an element as it declares it or the elements around it do.
std::string_view NamespaceOf(const pugi::xml_node& element) {
  const char* colon = std::strchr(element.name(), ':');
  const std::string declaration =
      colon ? "xmlns:" + std::string(element.name(), colon) : std::string("xmlns");
  for (pugi::xml_node node = element; node; node = node.parent()) {
    if (pugi::xml_attribute declared = node.attribute(declaration.c_str())) {
      return declared.value();
    }
  }
  return {};
}

// Refuses a main part saved as Strict Open XML, which has namespaces of its own.
void RefuseStrict(const pugi::xml_node& root, const std::string& fileName) {
  if (NamespaceOf(root) == kStrictWordNs) {
    FailRead(fileName,
             "it is saved as Strict Open XML, which is not supported (save it as a "
             "Word Document)");
  }
}

// The body of a parsed main part whose names have been given their usual prefixes, once
// its root has been found to be a WordprocessingML document.
pugi::xml_node BodyOf(const pugi::xml_document& xml, const std::string& fileName,
                      const std::string& mainPart) {
  pugi::xml_node root = xml.document_element();
  if (!Is(root, "w:document") || std::strcmp(root.attribute("xmlns:w").value(), kWordNamespace)) {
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
  // Four bytes hold any byte order mark. With a declaration, the text up to its ?> is taken, or
  // all of start when that is not found. The probe's parse may fail, as just the detected encoding
  // is used.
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
        FPieces([this](const TBodyPiece& piece) { Read(piece); }) {}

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
  // The names and declarations of the part.
  TPartNamespaces FNamespaces;
  bool FSurrounded = false;  // the declarations of the root and the body are in FNamespaces
  bool FSectionRead = false;
  uint32_t FDrawingIds = 0;
};

void TMainPartReader::Add(const char* data, size_t size) {
  if (FEncoding) {
    FPieces.Add(data, size);
    return;
  }
  FHeld.append(data, size);
  // The encoding is looked up once, when the held bytes first exceed a piece. For UTF-16, say,
  // FEncoding stays unset and FHeld goes on growing until Finish parses it whole.
  if (FHeld.size() > TBodyPieces::kPieceSize && !FEncodingKnown) {
    FEncodingKnown = true;
    const pugi::xml_encoding encoding = EncodingOf(FHeld);
    if (encoding == pugi::encoding_utf8 || encoding == pugi::encoding_latin1) {
      // Set before the held bytes go on, because Read, which FPieces calls, dereferences
      // FEncoding.
      FEncoding = encoding;
      FPieces.Add(FHeld.data(), FHeld.size());
      FHeld = std::string();
    }
  }
}

void TMainPartReader::Read(const TBodyPiece& piece) {
  if (!FSurrounded) {
    FSurrounded = true;
    for (const std::string* tag : {&FPieces.RootTag(), &FPieces.BodyTag()}) {
      pugi::xml_document element;
      ParseStartTag(element, *tag);
      FNamespaces.Surround(element.document_element());
    }
  }
  const bool table = piece.Kind == TBodyPiece::TKind::Table;
  // The piece is parsed in an element named as the body, in place of the body.
  const std::string_view body = NameOf(FPieces.BodyTag());
  FText.assign("<").append(body).append(">");
  if (table && !piece.Opens) {
    FText += piece.TableTag;
  }
  const size_t prefix = FText.size();
  FText += piece.Bytes;
  if (piece.Complete) {
    if (table && !piece.Closes) {
      FText.append("</").append(NameOf(piece.TableTag)).append(">");
    }
    FText.append("</").append(body).append(">");
  }
  FDrawingIds = std::max(FDrawingIds, LargestDrawingId(FText));
  pugi::xml_document xml;
  // The wrapper's start stands just before the piece, its end just after it.
  const TXmlPlace place{1, [&](size_t offset) {
                          return piece.At + std::min(offset, prefix + piece.Bytes.size()) - prefix;
                        }};
  LoadXmlPiece(xml, FText, *FEncoding, place, FFileName, FMainPart);
  pugi::xml_node parent = xml.document_element();
  FNamespaces.Rename(parent);
  if (table) {
    FBody.TablePart(parent.child("w:tbl"), piece.Opens, piece.Closes);
  } else {
    FBody.Blocks(parent);
    ReadSection(parent);
  }
}

// Looks at direct children of parent, so a w:sectPr in a paragraph's properties is passed over.
// The flag lasts across pieces and keeps a later one from replacing the first.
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
  RefuseStrict(xml.document_element(), FFileName);
  FNamespaces.Rename(xml.document_element());
  FNamespaces.DeclareOn(xml.document_element());
  BodyOf(xml, FFileName, FMainPart);
  frame.reset(xml);
  return FDrawingIds;
}

uint32_t TMainPartReader::FinishWhole(pugi::xml_document& frame) {
  const uint32_t drawingIds = LargestDrawingId(FHeld);
  pugi::xml_document xml;
  LoadXmlInPlace(xml, FHeld, FFileName, FMainPart);
  RefuseStrict(xml.document_element(), FFileName);
  FNamespaces.Rename(xml.document_element());
  FNamespaces.DeclareOn(xml.document_element());
  pugi::xml_node body = BodyOf(xml, FFileName, FMainPart);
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
