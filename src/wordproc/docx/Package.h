#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include <merivo/wordproc/docx/OpcPackage.h>

namespace merivo::wordproc {

// Everything of a .docx file that the document model does not hold: every part as read,
// and the main document part's XML around the body's content (the root element with its
// namespace declarations and mc:Ignorable, anything beside the body). Never changed once
// made (it has no setters), as documents may share it after a Copy and Paste.
class TPackage {
 public:
  TPackage(TOpcPackage parts, std::string mainPart, std::string documentHead,
           std::string documentTail, uint32_t drawingIds = 0)
      : FParts(std::move(parts)),
        FMainPart(std::move(mainPart)),
        FDocumentHead(std::move(documentHead)),
        FDocumentTail(std::move(documentTail)),
        FDrawingIds(drawingIds) {}

  const TOpcPackage& Parts() const { return FParts; }
  // The name of the main document part (word/document.xml as a rule).
  const std::string& MainPart() const { return FMainPart; }
  // The main part up to the start of the body's content, and from its end on.
  const std::string& DocumentHead() const { return FDocumentHead; }
  const std::string& DocumentTail() const { return FDocumentTail; }
  // The largest drawing id (wp:docPr id) of the parts as read: pictures made later take
  // the ids after it, as ids must not repeat in a document.
  uint32_t DrawingIds() const { return FDrawingIds; }

 private:
  TOpcPackage FParts;
  std::string FMainPart;
  std::string FDocumentHead;
  std::string FDocumentTail;
  uint32_t FDrawingIds;
};

// Makes the package of a document from its parts and its parsed main part, whose body
// content is removed in the process (read it first).
std::shared_ptr<TPackage> MakePackage(TOpcPackage parts, const std::string& mainPart,
                                      pugi::xml_document& mainXml, uint32_t drawingIds = 0);

// The package of a new, empty document (shared: it is made once).
std::shared_ptr<TPackage> NewDocumentPackage();

}  // namespace merivo::wordproc
