#include "wordproc/model/Shape.h"

#include "wordproc/model/Paragraph.h"
#include "wordproc/model/Story.h"

namespace merivo::wordproc {

TShape::TShape(std::string anchorXml, bool hasText)
    : FAnchorXml(std::move(anchorXml)), FHasText(hasText), FStory(std::make_shared<TStory>(this)) {}

TShape::~TShape() {
  FStory->FShape = nullptr;
}

bool TShape::IsAttached() const {
  return FParagraph && FParagraph->IsAttached();
}

std::shared_ptr<TShape> TShape::Clone() const {
  auto copy = std::make_shared<TShape>(FAnchorXml, FHasText);
  copy->FTextWidthTwips = FTextWidthTwips;
  for (const auto& block : FStory->Blocks())
    copy->FStory->Insert(nullptr, block->Clone());
  return copy;
}

}  // namespace merivo::wordproc
