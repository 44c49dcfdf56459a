/*
 * Builds, copies and collects shapes and keeps the links between a shape, its story and the items
 * of its group. Ownership runs downwards through counted pointers, while the links back up are
 * plain pointers that have to be set and cleared by hand.
 */
#include <merivo/wordproc/model/Shape.h>

#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Story.h>
#include <merivo/wordproc/model/Table.h>

namespace merivo::wordproc {

namespace {

void CollectShapes(const TBlockContainer& container, bool inlines, std::vector<TShape*>& shapes) {
  for (const auto& block : container.Blocks()) {
    if (const TParagraph* paragraph = block->AsParagraph()) {
      for (const auto& item : paragraph->Items()) {
        if (item.Shape() && item.Shape()->IsInline() == inlines)
          shapes.push_back(item.Shape().get());
      }
    } else {
      // A block that is no paragraph is a table. Its cells are containers too, so the recursion
      // also reaches nested tables, and going row by row keeps document order.
      for (const auto& row : block->AsTable()->Rows()) {
        for (const auto& cell : row->Cells())
          CollectShapes(*cell, inlines, shapes);
      }
    }
  }
}

}  // namespace

TShape::TShape(std::string anchorXml, bool hasText)
    : FAnchorXml(std::move(anchorXml)), FHasText(hasText), FStory(NewNode<TStory>(this)) {}

TShape::~TShape() {
  // Others may still hold the story or the items, so their links back are cleared before this
  // shape is gone.
  FStory->FShape = nullptr;
  for (const auto& item : FItems)
    item->FOwner = nullptr;
}

TShape& TShape::AddItem() {
  auto item = MakeCounted<TShape>(std::string(), true);
  item->FOwner = this;
  FItems.push_back(item);
  // The list holds pointers, so this reference stays good when more items are added.
  return *item;
}

TParagraph* TShape::Paragraph() const {
  // An item asks its group, and so on upwards, so only the outermost shape's own paragraph counts.
  return FOwner ? FOwner->Paragraph() : FParagraph;
}

bool TShape::IsAttached() const {
  const TParagraph* paragraph = Paragraph();
  return paragraph && paragraph->IsAttached();
}

TCountedPtr<TShape> TShape::Clone() const {
  auto copy = MakeCounted<TShape>(FAnchorXml, FHasText);
  copy->FGroup = FGroup;
  copy->FInline = FInline;
  copy->FTextWidthTwips = FTextWidthTwips;
  // The picture's settings are copied, but the image bytes behind Media stay shared.
  if (FPicture)
    copy->FPicture = std::make_unique<TPicture>(*FPicture);
  for (const auto& block : FStory->Blocks())
    copy->FStory->Insert(nullptr, block->Clone());
  for (const auto& item : FItems) {
    TCountedPtr<TShape> itemCopy = item->Clone();
    // The clone of an item has no group yet, so it is tied to the copy here.
    itemCopy->FOwner = copy.get();
    copy->FItems.push_back(std::move(itemCopy));
  }
  return copy;
}

std::vector<TShape*> ShapesIn(const TBlockContainer& container) {
  std::vector<TShape*> shapes;
  CollectShapes(container, false, shapes);
  return shapes;
}

std::vector<TShape*> InlineShapesIn(const TBlockContainer& container) {
  std::vector<TShape*> shapes;
  CollectShapes(container, true, shapes);
  return shapes;
}

}  // namespace merivo::wordproc
