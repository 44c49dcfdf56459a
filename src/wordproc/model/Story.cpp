/*
 * Ties a story to its document and keeps its text counts and its optional search index in step
 * with edits. The index is made only after repeated searches and dropped once it has outgrown its
 * use.
 */
#include <merivo/wordproc/model/Story.h>

#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Shape.h>

namespace merivo::wordproc {

TDocument* TStory::Document() const {
  if (!FShape)
    return FDocument;
  // A shape's story reaches the document through the paragraph holding the shape, repeating this
  // for shapes inside shapes.
  const TParagraph* paragraph = FShape->Paragraph();
  const TStory* story = paragraph ? paragraph->Story() : nullptr;
  return story ? story->Document() : nullptr;
}

bool TStory::IsAttachedStory() const {
  // Going by the kind keeps a story that has outlived its shape unattached, as its FShape is then
  // null.
  if (FKind == TStoryKind::Shape)
    return FShape && FShape->IsAttached();
  return FDocument != nullptr;
}

TNodePtr<TStory> TStory::Clone() const {
  auto copy = NewNode<TStory>(nullptr, FKind);
  copy->FSource = FSource;
  for (const auto& block : Blocks())
    copy->Insert(nullptr, block->Clone());
  return copy;
}

TTextIndex* TStory::IndexForSearch() {
  // A few searches of the whole story cost less than making the index.
  constexpr uint32_t kSearchesBeforeIndex = 4;
  // The first three calls return null and the fourth makes the index; after a drop the count
  // starts again from 0.
  if (!FTextIndex && ++FWholeSearches >= kSearchesBeforeIndex) {
    FTextIndex = std::make_unique<TTextIndex>(*this);
    FWholeSearches = 0;
  }
  return FTextIndex.get();
}

void TStory::TextChanged(TParagraph& paragraph) {
  if (FTextIndex) {
    FTextIndex->Changed(paragraph);
    KeepIndexWorthwhile();
  }
}

void TStory::NodeText(const TNode& node, int sign) {
  FCounts.AddNode(node, sign);
  if (FTextIndex) {
    if (sign > 0) {
      FTextIndex->Added(node);
    } else {
      FTextIndex->Removed(node);
    }
    KeepIndexWorthwhile();
  }
}

void TStory::KeepIndexWorthwhile() {
  // This can destroy the index during an edit, so a pointer from IndexForSearch must not be kept
  // across one.
  if (FTextIndex->Outgrown())
    FTextIndex.reset();
}

}  // namespace merivo::wordproc
