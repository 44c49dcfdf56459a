#include "wordproc/model/Paragraph.h"
#include "wordproc/model/NodeMemory.h"

#include "wordproc/model/Document.h"
#include "wordproc/model/Story.h"

namespace merivo::wordproc {

TParagraph::TParagraph() : TBlock(TNodeKind::Paragraph, 1) {}

TParagraph::~TParagraph() {
  for (const auto& item : Items()) {
    if (item.Shape && item.Shape->FParagraph == this)
      item.Shape->FParagraph = nullptr;
  }
}

std::span<TInline> TParagraph::MutableItems() {
  if (auto* one = std::get_if<TInline>(&FItems))
    return {one, 1};
  if (auto* many = std::get_if<std::vector<TInline>>(&FItems))
    return *many;
  return {};
}

void TParagraph::Append(TInline item) {
  if (std::holds_alternative<std::monostate>(FItems)) {
    FItems.emplace<TInline>(std::move(item));
  } else if (auto* one = std::get_if<TInline>(&FItems)) {
    std::vector<TInline> items;
    items.reserve(2);
    items.push_back(std::move(*one));
    items.push_back(std::move(item));
    if (items.empty()) {
      FItems = std::monostate();
    } else if (items.size() == 1) {
      FItems.emplace<TInline>(std::move(items.front()));
    } else {
      FItems = std::move(items);
    }
  } else {
    std::get<std::vector<TInline>>(FItems).push_back(std::move(item));
  }
  TextChanged();
}

void TParagraph::TextChanged() {
  if (TStory* story = Story())
    story->TextChanged(*this);
}

void TParagraph::AppendRun(std::string text, TCharFormat format) {
  if (!text.empty())
    text = ValidUtf8(std::move(text));
  const auto added = static_cast<std::ptrdiff_t>(CharCount(text));
  if (TStory* story = Story())
    story->Counts().Add(text, 1);
  Append(TInline{TInlineKind::Text, std::move(text), std::move(format), {}, nullptr});
  ChangeLength(added);
}

void TParagraph::AppendCharacter(std::string character, TSharedXml xml) {
  Append(TInline{TInlineKind::Character, std::move(character), {}, std::move(xml), nullptr});
  ChangeLength(1);
}

void TParagraph::AppendMark(TSharedXml xml) {
  Append(TInline{TInlineKind::Mark, {}, {}, std::move(xml), nullptr});
}

void TParagraph::AppendObject(TSharedXml xml) {
  Append(TInline{TInlineKind::Object, {}, {}, std::move(xml), nullptr});
}

TShape& TParagraph::AppendShape(std::string anchorXml, bool hasText) {
  auto shape = std::make_shared<TShape>(std::move(anchorXml), hasText);
  shape->FParagraph = this;
  Append(TInline{TInlineKind::Shape, {}, {}, {}, shape});
  if (TStory* story = Story()) {
    if (TDocument* document = story->Document())
      document->ShapesChanged();
  }
  return *shape;
}

void TParagraph::SetItems(std::vector<TInline> items) {
  std::vector<TShape*> oldShapes;
  for (const auto& item : Items()) {
    if (!item.Shape)
      continue;
    oldShapes.push_back(item.Shape.get());
    if (item.Shape->FParagraph == this)
      item.Shape->FParagraph = nullptr;
  }
  std::vector<TShape*> newShapes;
  size_t length = 0;
  for (const auto& item : items) {
    length += ItemLength(item);
    if (!item.Shape)
      continue;
    newShapes.push_back(item.Shape.get());
    item.Shape->FParagraph = this;
  }
  const auto delta =
      static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(TextLength());
  TStory* story = Story();
  if (story)
    story->Counts().AddNode(*this, -1);
  if (items.empty()) {
    FItems = std::monostate();
  } else if (items.size() == 1) {
    FItems.emplace<TInline>(std::move(items.front()));
  } else {
    FItems = std::move(items);
  }
  if (story)
    story->Counts().AddNode(*this, 1);
  ChangeLength(delta);
  if (story)
    story->TextChanged(*this);
  if (oldShapes != newShapes && story) {
    if (TDocument* document = story->Document())
      document->ShapesChanged();
  }
}

void TParagraph::SetRun(size_t index, std::string text, TCharFormat format) {
  TInline& item = MutableItems()[index];
  const size_t old = Items().size() == 1 ? TextLength() : CharCount(item.Text);
  const auto delta =
      static_cast<std::ptrdiff_t>(CharCount(text)) - static_cast<std::ptrdiff_t>(old);
  if (TStory* story = Story()) {
    story->Counts().Add(item.Text, -1);
    story->Counts().Add(text, 1);
    story->TextChanged(*this);
  }
  item.Text = std::move(text);
  item.Format = std::move(format);
  ChangeLength(delta);
}

void TParagraph::SetSectionPropsXml(TSharedXml xml) {
  FProps = TParagraphProps(FProps.PropsXml(), FProps.MarkFormat(), std::move(xml));
  if (TStory* story = Story()) {
    if (TDocument* document = story->Document())
      document->SectionsChanged();
  }
}

void TParagraph::CopyFormatOf(const TParagraph& source) {
  if (source.SharedSectionPropsXml() == SharedSectionPropsXml())
    FProps = source.FProps;
  else
    FProps = TParagraphProps(source.SharedPropsXml(), source.MarkFormat(), SharedSectionPropsXml());
}

std::string TParagraph::Text() const {
  std::string text;
  text.reserve(TextLength());
  for (const auto& item : Items())
    text += item.Text;
  return text;
}

bool TParagraph::EndsCell() const {
  return Parent() && Parent()->Kind() == TNodeKind::Cell && !Next();
}

std::shared_ptr<TBlock> TParagraph::Clone() const {
  auto copy = NewNode<TParagraph>();
  copy->FProps = FProps;
  copy->FItems = FItems;
  for (TInline& item : copy->MutableItems()) {
    if (item.Shape) {
      item.Shape = item.Shape->Clone();
      item.Shape->FParagraph = copy.get();
    }
  }
  copy->ChangeLength(static_cast<std::ptrdiff_t>(TextLength()));
  return copy;
}

}  // namespace merivo::wordproc
