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
  return FShape ? FShape->IsAttached() : FDocument != nullptr;
}

}  // namespace merivo::wordproc
