#include "wordproc/model/Story.h"

#include "wordproc/model/Paragraph.h"
#include "wordproc/model/Shape.h"

namespace merivo::wordproc {

TDocument* TStory::Document() const {
  if (!FShape)
    return FDocument;
  const TParagraph* paragraph = FShape->Paragraph();
  const TStory* story = paragraph ? paragraph->Story() : nullptr;
  return story ? story->Document() : nullptr;
}

bool TStory::IsAttachedStory() const {
  if (FKind == TStoryKind::Shape)
    return FShape && FShape->IsAttached();
  return FDocument != nullptr;
}

std::shared_ptr<TStory> TStory::Clone() const {
  auto copy = std::make_shared<TStory>(nullptr, FKind);
  copy->FSource = FSource;
  for (const auto& block : Blocks())
    copy->Insert(nullptr, block->Clone());
  return copy;
}

}  // namespace merivo::wordproc
