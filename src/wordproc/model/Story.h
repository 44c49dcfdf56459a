#pragma once

#include <memory>

#include "wordproc/model/Node.h"

namespace merivo::wordproc {

class TDocument;
class TShape;

// A story: one character sequence with positions from 0. A document has its main
// story and one story per shape.
class TStory : public TBlockContainer, public std::enable_shared_from_this<TStory> {
 public:
  // The main story of a document, or the story of a shape.
  explicit TStory(TDocument* document) : TBlockContainer(TNodeKind::Story), FDocument(document) {}
  explicit TStory(TShape* shape) : TBlockContainer(TNodeKind::Story), FShape(shape) {}

  // The shape whose story this is; null for the main story.
  TShape* Shape() const { return FShape; }
  // The document: for a shape's story, that of the paragraph holding the shape (null
  // while the shape is not in a document).
  TDocument* Document() const;
  // Whether the story belongs to a document: the main story, or the story of a shape
  // whose item stands in an attached paragraph.
  bool IsAttachedStory() const;

 private:
  friend class TDocument;
  friend class TShape;
  TDocument* FDocument = nullptr;
  TShape* FShape = nullptr;
};

}  // namespace merivo::wordproc
