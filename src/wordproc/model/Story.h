#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <merivo/wordproc/model/CharCounts.h>
#include <merivo/wordproc/model/Node.h>
#include <merivo/wordproc/model/TextIndex.h>

namespace merivo::wordproc {

class TDocument;
class TShape;

// What the file layer keeps of the part a story was read from, opaque to this layer: the
// part's name, its XML with a marker where the story's content goes, and a fingerprint
// of the content as read, so that a part whose story has not changed is written back as
// it was. A story copied from another (a header given to a section of its own) has no
// part yet: it names the part it was copied from, whose relationships it uses.
struct TStorySource {
  std::string Part;
  std::string FrameXml;
  uint64_t Digest = 0;
  std::string CopyOf;
};

// What a story is of its document.
enum class TStoryKind : uint8_t { Main, Shape, Header, Footer, Footnotes, Endnotes, Comments };

// A story: one character sequence with positions from 0. A document has its main story,
// one story per shape, one per header or footer part, and one each for its footnotes,
// endnotes and comments.
class TStory : public TBlockContainer {
 public:
  // A story of a document (the main story, a header, footer or notes story).
  explicit TStory(TDocument* document, TStoryKind kind = TStoryKind::Main)
      : TBlockContainer(TNodeKind::Story), FDocument(document), FKind(kind) {}
  // The story of a shape.
  explicit TStory(TShape* shape)
      : TBlockContainer(TNodeKind::Story), FShape(shape), FKind(TStoryKind::Shape) {}

  TStoryKind Kind() const { return FKind; }
  // The shape whose story this is; null for the other stories.
  TShape* Shape() const { return FShape; }
  // The document: for a shape's story, that of the paragraph holding the shape (null
  // while the shape is not in a document).
  TDocument* Document() const;
  // Whether the story belongs to a document: a story of the document, or the story of a
  // shape whose item stands in an attached paragraph.
  bool IsAttachedStory() const;

  // The part a header, footer or notes story was read from; empty for the others.
  const TStorySource& Source() const { return FSource; }
  void SetSource(TStorySource source) { FSource = std::move(source); }

  // A new story of the same kind and source with copies of the blocks, in no document.
  TNodePtr<TStory> Clone() const;

  // Counts the blocks added and removed, so that lists of them can be cached.
  uint32_t Version() const { return FVersion; }

  // The characters of the story's text, kept current by the nodes as they change.
  TCharCounts& Counts() { return FCounts; }
  const TCharCounts& Counts() const { return FCounts; }

  // The index of the story's text for a search that goes over the whole story: made once
  // the story has been searched whole a few times; null before.
  TTextIndex* IndexForSearch();
  // What the model tells the story of its text beyond the counts: a paragraph has new
  // text; a node (a block, row or cell, with everything in it) has joined the story (sign
  // 1) or is about to leave it (-1), which counts its text in or out too.
  void TextChanged(TParagraph& paragraph);
  void NodeText(const TNode& node, int sign);

 private:
  // Drops the index once it costs more than it saves; it is made again when searches ask.
  void KeepIndexWorthwhile();

  std::unique_ptr<TTextIndex> FTextIndex;
  uint32_t FWholeSearches = 0;
  friend class TBlockContainer;
  friend class TDocument;
  friend class TOtherParts;
  friend class TShape;
  TDocument* FDocument = nullptr;
  TShape* FShape = nullptr;
  TStoryKind FKind;
  TStorySource FSource;
  TCharCounts FCounts;
  uint32_t FVersion = 0;
};

}  // namespace merivo::wordproc
