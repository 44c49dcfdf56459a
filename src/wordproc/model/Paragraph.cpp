#include "wordproc/model/Paragraph.h"

#include "wordproc/model/Document.h"

namespace merivo::wordproc {

TParagraph::TParagraph() : TBlock(TNodeKind::Paragraph, 1) {}

TParagraph::~TParagraph() {
  for (auto& item : FItems) {
    if (item.Shape && item.Shape->FParagraph == this)
      item.Shape->FParagraph = nullptr;
  }
}

void TParagraph::AppendRun(std::string text, TCharFormat format) {
  const auto added = static_cast<std::ptrdiff_t>(text.size());
  FItems.push_back(TInline{TInlineKind::Text, std::move(text), std::move(format), {}, nullptr});
  ChangeLength(added);
}

void TParagraph::AppendMark(TSharedXml xml) {
  FItems.push_back(TInline{TInlineKind::Mark, {}, {}, std::move(xml), nullptr});
}

void TParagraph::AppendObject(TSharedXml xml) {
  FItems.push_back(TInline{TInlineKind::Object, {}, {}, std::move(xml), nullptr});
}

TShape& TParagraph::AppendShape(std::string anchorXml, bool hasText) {
  auto shape = std::make_shared<TShape>(std::move(anchorXml), hasText);
  shape->FParagraph = this;
  FItems.push_back(TInline{TInlineKind::Shape, {}, {}, {}, shape});
  if (TStory* story = Story()) {
    if (TDocument* document = story->Document())
      document->ShapesChanged();
  }
  return *shape;
}

void TParagraph::SetItems(std::vector<TInline> items) {
  std::vector<TShape*> oldShapes;
  for (const auto& item : FItems) {
    if (!item.Shape)
      continue;
    oldShapes.push_back(item.Shape.get());
    if (item.Shape->FParagraph == this)
      item.Shape->FParagraph = nullptr;
  }
  std::vector<TShape*> newShapes;
  size_t length = 0;
  for (const auto& item : items) {
    length += item.Text.size();
    if (!item.Shape)
      continue;
    newShapes.push_back(item.Shape.get());
    item.Shape->FParagraph = this;
  }
  const auto delta =
      static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(TextLength());
  FItems = std::move(items);
  ChangeLength(delta);
  if (oldShapes != newShapes) {
    if (TStory* story = Story()) {
      if (TDocument* document = story->Document())
        document->ShapesChanged();
    }
  }
}

void TParagraph::SetRun(size_t index, std::string text, TCharFormat format) {
  TInline& item = FItems[index];
  const auto delta =
      static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(item.Text.size());
  item.Text = std::move(text);
  item.Format = std::move(format);
  ChangeLength(delta);
}

std::string TParagraph::Text() const {
  std::string text;
  text.reserve(TextLength());
  for (const auto& item : FItems)
    text += item.Text;
  return text;
}

bool TParagraph::EndsCell() const {
  return Parent() && Parent()->Kind() == TNodeKind::Cell && !Next();
}

std::shared_ptr<TBlock> TParagraph::Clone() const {
  auto copy = std::make_shared<TParagraph>();
  copy->FPropsXml = FPropsXml;
  copy->FMarkFormat = FMarkFormat;
  copy->FSectionPropsXml = FSectionPropsXml;
  copy->FItems = FItems;
  for (auto& item : copy->FItems) {
    if (item.Shape) {
      item.Shape = item.Shape->Clone();
      item.Shape->FParagraph = copy.get();
    }
  }
  copy->ChangeLength(static_cast<std::ptrdiff_t>(TextLength()));
  return copy;
}

}  // namespace merivo::wordproc
