#include "wordproc/edit/Fragment.h"
#include "wordproc/model/NodeMemory.h"

#include <algorithm>

#include "wordproc/edit/TextEdit.h"

namespace merivo::wordproc {

namespace {

// A copy of the paragraph's content between two text offsets; with its mark when
// withMark. Marks are kept only when the whole paragraph is copied, field and range
// boundaries only when the copy holds their partner too.
TNodePtr<TParagraph> ClipParagraph(const TParagraph& paragraph, size_t from, size_t to,
                                   bool withMark, const TRemoval& covered) {
  auto copy = StaticPointerCast<TParagraph>(paragraph.Clone());
  const bool whole = from == 0 && to >= paragraph.TextLength() && withMark;
  const auto source = paragraph.Items();
  if (whole && std::all_of(source.begin(), source.end(),
                           [&](const TInline& item) { return covered.Whole(item); })) {
    return copy;
  }
  if (!withMark)
    copy->SetSectionPropsXml({});
  std::vector<TInline> items;
  size_t pos = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    const TInline& item = copy->Items()[i];
    const size_t end = pos + ItemLength(item);
    if (item.Kind() == TInlineKind::Text) {
      const size_t a = std::clamp(from, pos, end);
      const size_t b = std::clamp(to, pos, end);
      if (b > a) {
        TInline piece = item;
        const size_t first = ByteOffset(item.Text, a - pos);
        piece.Text = item.Text.substr(first, ByteOffset(item.Text, b - pos) - first);
        items.push_back(std::move(piece));
      }
    } else if (item.Kind() == TInlineKind::Character) {
      if (from <= pos && pos < to && covered.Whole(source[i]))
        items.push_back(item);
    } else if (item.Kind() == TInlineKind::Mark ? whole : from <= pos && pos <= to) {
      items.push_back(item);
    }
    pos = end;
  }
  copy->SetItems(std::move(items));
  return copy;
}

// A copy of the rows of a table that overlap [a, b) relative to the table's start.
TNodePtr<TTable> ClipTable(const TTable& table, size_t a, size_t b) {
  if (a == 0 && b >= table.Length())
    return StaticPointerCast<TTable>(table.Clone());
  auto copy = NewNode<TTable>();
  copy->SetPropsXml(table.SharedPropsXml());
  copy->SetGridTwips(table.GridTwips());
  copy->SetGridWithoutWidths(table.GridWithoutWidths());
  size_t s = 0;
  for (const auto& row : table.Rows()) {
    const size_t e = s + row->Length();
    if (e > a && s < b)
      copy->InsertRow(nullptr, row->Clone());
    s = e;
  }
  return copy;
}

void CopyInContainer(const TBlock& first, size_t a, size_t b, const TRemoval& covered,
                     TFragment& fragment) {
  size_t s = 0;
  for (const TBlock* block = &first; block && s < b; block = block->Next()) {
    const size_t e = s + block->Length();
    if (e <= a) {
      s = e;
      continue;
    }
    const size_t from = std::max(a, s) - s;
    const size_t to = std::min(b, e) - s;
    if (const TParagraph* paragraph = block->AsParagraph()) {
      const bool withMark = to > paragraph->TextLength();
      fragment.Blocks.push_back(ClipParagraph(*paragraph, from, to, withMark, covered));
      fragment.EndsWithMark = withMark;
    } else {
      fragment.Blocks.push_back(ClipTable(*block->AsTable(), from, to));
      fragment.EndsWithMark = false;
    }
    s = e;
  }
}

bool IsEmptyParagraph(const TParagraph& paragraph) {
  return paragraph.Items().empty();
}

// Whether a paragraph holds nothing but empty runs: no text, no marks, no objects.
bool HoldsNothing(const TParagraph& paragraph) {
  const auto items = paragraph.Items();
  return paragraph.TextLength() == 0 &&
         std::all_of(items.begin(), items.end(),
                     [](const TInline& item) { return item.Kind() == TInlineKind::Text; });
}

bool ContainsShapes(const TBlock& block) {
  if (const TParagraph* paragraph = block.AsParagraph()) {
    return std::any_of(paragraph->Items().begin(), paragraph->Items().end(),
                       [](const TInline& item) { return item.Shape() != nullptr; });
  }
  for (const auto& row : block.AsTable()->Rows()) {
    for (const auto& cell : row->Cells()) {
      for (const auto& inner : cell->Blocks()) {
        if (ContainsShapes(*inner))
          return true;
      }
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<TFragment> CopySpan(const TAnchor& fromIn, const TAnchor& to) {
  auto fragment = std::make_shared<TFragment>();
  const TAnchor from = Normalized(fromIn);
  if (!from.Leaf || !to.Leaf)
    return fragment;
  const TStory* story = from.Leaf->Story();
  if (!story)
    return fragment;
  const size_t a = PositionWithin(*story, from);
  const size_t b = PositionWithin(*story, to);
  if (b <= a)
    return fragment;
  // Copy at the level of the innermost container holding both ends.
  const TNode* container = from.Leaf->Parent();
  size_t base = a - PositionWithin(*container, from);
  while (container->Kind() != TNodeKind::Story &&
         !(b - base <= container->Length() && container->Kind() == TNodeKind::Cell && b >= base)) {
    container = container->Parent();
    base = a - PositionWithin(*container, from);
  }
  const auto& blocks = static_cast<const TBlockContainer&>(*container).Blocks();
  if (!blocks.empty())
    CopyInContainer(*blocks.front(), a - base, b - base, TRemoval(from, to), *fragment);
  fragment->WholeStory = container == story && a == 0 && b >= story->Length();
  if (TDocument* document = story->Document()) {
    fragment->Package = document->Package();
    if (fragment->WholeStory && story == &document->Main()) {
      fragment->SectionPropsXml = document->SectionPropsXml();
      fragment->Others = document->Others().Clone();
    }
  }
  return fragment;
}

TAnchor PasteFragment(const TAnchor& at, const TFragment& fragment) {
  const TAnchor point = InsertionPoint(at);
  TParagraph& head = *point.Paragraph();
  const size_t k = point.Offset;
  if (fragment.Blocks.empty())
    return point;
  TBlockContainer& container = *head.Container();
  const bool shapes = std::any_of(fragment.Blocks.begin(), fragment.Blocks.end(),
                                  [](const auto& block) { return ContainsShapes(*block); });

  // Pasting a whole story into an empty paragraph at a container's end reproduces the
  // story without an extra empty paragraph after it.
  const bool emptyTarget = IsEmptyParagraph(head);
  TParagraph& tail = SplitParagraph(head, k);
  for (const auto& block : fragment.Blocks)
    container.Insert(&tail, block->Clone());
  const bool inlineOnly = fragment.Blocks.size() == 1 && fragment.Blocks.front()->AsParagraph() &&
                          !fragment.EndsWithMark;
  TAnchor end;
  if (inlineOnly) {
    TParagraph& pasted = *head.Next()->AsParagraph();
    const size_t length = pasted.TextLength();
    head.SetMarkFormat(tail.MarkFormat());
    std::vector<TInline> items(head.Items().begin(), head.Items().end());
    items.insert(items.end(), pasted.Items().begin(), pasted.Items().end());
    pasted.SetItems({});
    container.Remove(pasted);
    head.SetItems(std::move(items));
    JoinNextParagraph(head);
    end = TAnchor{head.Shared(), k + length};
  } else {
    TBlock* firstPasted = head.Next();
    if (TParagraph* paragraph = firstPasted->AsParagraph()) {
      head.SetPropsXml(paragraph->SharedPropsXml());
      JoinNextParagraph(head);
    } else if (k == 0 && IsEmptyParagraph(head)) {
      container.Remove(head);
    }
    TBlock* lastPasted = tail.Prev();
    TParagraph* last = lastPasted ? lastPasted->AsParagraph() : nullptr;
    if (!fragment.EndsWithMark && last) {
      const size_t length = last->TextLength();
      std::vector<TInline> items(last->Items().begin(), last->Items().end());
      items.insert(items.end(), tail.Items().begin(), tail.Items().end());
      last->SetPropsXml(tail.SharedPropsXml());
      last->SetMarkFormat(tail.MarkFormat());
      last->SetSectionPropsXml(tail.SharedSectionPropsXml());
      tail.SetItems({});
      container.Remove(tail);
      last->SetItems(std::move(items));
      end = TAnchor{last->Shared(), length};
    } else if (fragment.EndsWithMark && last && emptyTarget && !tail.Next()) {
      container.Remove(tail);
      end = TAnchor{last->Shared(), last->TextLength()};
    } else {
      end = StartOf(tail);
    }
  }
  if (shapes) {
    if (TStory* story = container.Story()) {
      if (TDocument* document = story->Document())
        document->ShapesChanged();
    }
  }
  return end;
}

TAnchor InsertFileFragment(const TAnchor& at, const TFragment& fragment) {
  const TAnchor point = InsertionPoint(at);
  const TParagraph& target = *point.Paragraph();
  const bool emptyTarget = HoldsNothing(target) && target.SectionPropsXml().empty();
  const TAnchor end = PasteFragment(point, fragment);
  if (!emptyTarget || !fragment.EndsWithMark || fragment.Blocks.empty())
    return end;
  // The empty paragraph is left after the blocks; a paragraph before it ends them.
  TParagraph* left = end.Paragraph();
  TBlock* before = left ? left->Prev() : nullptr;
  TParagraph* last = before ? before->AsParagraph() : nullptr;
  if (end.Offset != 0 || !HoldsNothing(*left) || !left->SectionPropsXml().empty() || !last)
    return end;
  left->Container()->Remove(*left);
  return TAnchor{last->Shared(), last->TextLength()};
}

}  // namespace merivo::wordproc
