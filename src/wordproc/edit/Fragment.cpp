#include <merivo/wordproc/edit/Fragment.h>
#include <merivo/wordproc/model/NodeMemory.h>

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>

#include <merivo/wordproc/edit/Hyperlinks.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/Notes.h>
#include <merivo/wordproc/model/Shape.h>

namespace merivo::wordproc {

namespace {

// A copy of the paragraph's content between two text offsets; with its mark when
// withMark. Marks are kept only when the whole paragraph is copied, but for a hyperlink's
// start and end that the copy holds both of; field and range boundaries only when the
// copy holds their partner too. Only the items the offsets touch
// are looked at, so that copying a little of a long paragraph costs that little.
TNodePtr<TParagraph> ClipParagraph(const TParagraph& paragraph, size_t from, size_t to,
                                   bool withMark, const TRemoval& covered) {
  const bool whole = from == 0 && to >= paragraph.TextLength() && withMark;
  const auto source = paragraph.Items();
  if (whole && std::all_of(source.begin(), source.end(),
                           [&](const TInline& item) { return covered.Whole(item); })) {
    return StaticPointerCast<TParagraph>(paragraph.Clone());
  }
  auto copy = NewNode<TParagraph>();
  copy->CopyFormatOf(paragraph);
  if (withMark)
    copy->SetSectionPropsXml(paragraph.SharedSectionPropsXml());
  std::vector<TInline> items;
  // Where in items the start of a hyperlink stands whose end has not been met yet.
  std::optional<size_t> openLink;
  size_t i = paragraph.ItemFrom(from);
  for (size_t pos = paragraph.ItemStart(i); i < source.size() && pos <= to; ++i) {
    const TInline& item = source[i];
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
      if (from <= pos && pos < to && covered.Whole(item))
        items.push_back(item);
    } else if (item.Kind() == TInlineKind::Shape) {
      if (from <= pos && pos <= to)
        items.emplace_back(item.Shape()->Clone());
    } else if (item.Kind() == TInlineKind::Mark && !whole && IsLinkStart(item)) {
      if (from <= pos && pos <= to) {
        openLink = items.size();
        items.push_back(item);
      }
    } else if (item.Kind() == TInlineKind::Mark && !whole &&
               std::string_view(item.Xml()) == kLinkEnd) {
      if (openLink && pos <= to) {
        items.push_back(item);
        openLink.reset();
      }
    } else if (item.Kind() == TInlineKind::Mark ? whole : from <= pos && pos <= to) {
      items.push_back(item);
    }
    pos = end;
  }
  if (openLink)
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(*openLink));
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
  // From the row holding a on, not from the table's first.
  auto [row, s] = table.RowAt(a);
  for (; row && s < b; row = row->Next()) {
    copy->InsertRow(nullptr, row->Clone());
    s += row->Length();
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
      // Reaching past the text means the mark is covered. With two paragraphs of 5 characters and
      // length 6, a = 2 and b = 8 copy 2 to 6 of the first, with its mark, and 0 to 2 of the
      // second, without.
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
  // From the block holding the start on, not from the container's first.
  const TNode* holding = from.Leaf.get();
  while (holding->Parent() != container)
    holding = holding->Parent();
  const auto& block = static_cast<const TBlock&>(*holding);
  const size_t blockStart = static_cast<const TBlockContainer&>(*container).BlockStart(block);
  CopyInContainer(block, a - base - blockStart, b - base - blockStart, TRemoval(from, to),
                  *fragment);
  fragment->WholeStory = container == story && a == 0 && b >= story->Length();
  if (TDocument* document = story->Document()) {
    fragment->Source = document;
    fragment->Package = document->Package();
    if (fragment->WholeStory && story == &document->Main()) {
      fragment->SectionPropsXml = document->SectionPropsXml();
      fragment->Others = document->Others().Clone();
    }
  }
  return fragment;
}

namespace {

// PasteFragment and MoveFragment: the fragment's blocks go in as copies, or as they are.
template <class TFragmentRef>
TAnchor InsertFragment(const TAnchor& at, TFragmentRef&& fragment) {
  const TAnchor point = InsertionPoint(at);
  TParagraph& head = *point.Paragraph();
  const size_t k = point.Offset;
  if (fragment.Blocks.empty())
    return point;
  TBlockContainer& container = *head.Container();
  const bool shapes = std::any_of(fragment.Blocks.begin(), fragment.Blocks.end(),
                                  [](const auto& block) { return ContainsShapes(*block); });
  auto shapesChanged = [&] {
    if (!shapes)
      return;
    if (TStory* story = container.Story()) {
      if (TDocument* document = story->Document())
        document->ShapesChanged();
    }
  };

  // Text without a mark goes in among the paragraph's items, at a cost in proportion to
  // what is put in, however long the paragraph.
  if (fragment.Blocks.size() == 1 && fragment.Blocks.front()->AsParagraph() &&
      !fragment.EndsWithMark) {
    TNodePtr<TParagraph> piece;
    if constexpr (std::is_const_v<std::remove_reference_t<TFragmentRef>>)
      piece = StaticPointerCast<TParagraph>(fragment.Blocks.front()->Clone());
    else
      piece = StaticPointerCast<TParagraph>(std::move(fragment.Blocks.front()));
    std::vector<TInline> items(piece->Items().begin(), piece->Items().end());
    const size_t length = piece->TextLength();
    piece->SetItems({});
    // After the items of no length that stand at the point, as splitting there leaves them.
    size_t index = head.ItemFrom(k);
    const auto headItems = head.Items();
    if (index < headItems.size() && head.ItemStart(index) < k) {
      const TInline& item = headItems[index];
      const size_t cut = ByteOffset(item.Text, k - head.ItemStart(index));
      TInline left = item;
      left.Text = item.Text.substr(0, cut);
      TInline right = item;
      right.Text = item.Text.substr(cut);
      head.ReplaceItems(index, index + 1, {std::move(left), std::move(right)});
      ++index;
    } else {
      while (index < head.Items().size() && ItemLength(head.Items()[index]) == 0)
        ++index;
    }
    head.ReplaceItems(index, index, std::move(items));
    shapesChanged();
    return TAnchor{head.Shared(), k + length};
  }

  // Pasting a whole story into an empty paragraph at a container's end reproduces the
  // story without an extra empty paragraph after it.
  const bool emptyTarget = IsEmptyParagraph(head);
  TParagraph& tail = SplitParagraph(head, k);
  for (auto& block : fragment.Blocks) {
    if constexpr (std::is_const_v<std::remove_reference_t<TFragmentRef>>)
      container.Insert(&tail, block->Clone());
    else
      container.Insert(&tail, std::move(block));
  }
  TAnchor end;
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
  shapesChanged();
  return end;
}

}  // namespace

TAnchor PasteFragment(const TAnchor& at, const TFragment& fragment) {
  return InsertFragment(at, fragment);
}

TAnchor MoveFragment(const TAnchor& at, TFragment&& fragment) {
  return InsertFragment(at, std::move(fragment));
}

void OwnPastedNotes(const TAnchor& fromIn, const TAnchor& to) {
  const TAnchor from = Normalized(fromIn);
  TDocument* document = from.Leaf && from.Leaf->Story() ? from.Leaf->Story()->Document() : nullptr;
  if (!document)
    return;
  const size_t start = AbsolutePosition(from);
  const size_t end = AbsolutePosition(to);
  // The items of the span that change: references, comment range marks and bookmarks.
  struct TPlace {
    TParagraph* Paragraph;
    size_t Item;
  };
  std::vector<TPlace> places;
  // The leaves follow each other without a gap: each starts where the one before ends.
  size_t leafStart = start - from.Offset;
  for (TNode* leaf = from.Leaf.get(); leaf; leafStart += leaf->Length(), leaf = NextLeaf(*leaf)) {
    if (leafStart > end)
      break;
    TParagraph* paragraph =
        leaf->Kind() == TNodeKind::Paragraph ? static_cast<TParagraph*>(leaf) : nullptr;
    if (!paragraph)
      continue;
    const auto items = paragraph->Items();
    size_t position = leafStart;
    for (size_t i = 0; i < items.size(); ++i) {
      const bool inside =
          position >= start && (position < end || ItemLength(items[i]) == 0) && position <= end;
      const std::string_view xml = items[i].Xml();
      if (inside && (NotesOfReference(items[i]) || xml.starts_with("<w:commentRange") ||
                     xml.starts_with("<w:bookmarkStart") || xml.starts_with("<w:bookmarkEnd")))
        places.push_back({paragraph, i});
      position += ItemLength(items[i]);
    }
  }
  // The references first, so that the comment ranges know their comments' new ids; then
  // the items change, the last of each paragraph first.
  std::map<std::string, std::string> commentIds;
  std::vector<std::pair<TPlace, std::optional<TInline>>> changes;
  for (const TPlace& place : places) {
    const TInline& item = place.Paragraph->Items()[place.Item];
    const std::optional<TStoryKind> kind = NotesOfReference(item);
    TStory* notes = kind ? document->Others().Notes(*kind) : nullptr;
    const std::string id = notes ? CopyEntry(*notes, IdOf(item)) : "";
    if (id.empty())
      continue;
    if (*kind == TStoryKind::Comments)
      commentIds[IdOf(item)] = id;
    changes.push_back(
        {place, TInline{item.Kind(), item.Text, item.Format, WithId(item.Xml().Str(), id)}});
  }
  for (const TPlace& place : places) {
    const TInline& item = place.Paragraph->Items()[place.Item];
    if (NotesOfReference(item))
      continue;
    std::optional<TInline> changed;
    if (std::string_view(item.Xml()).starts_with("<w:commentRange")) {
      const auto found = commentIds.find(IdOf(item));
      if (found == commentIds.end())
        continue;
      changed =
          TInline{item.Kind(), item.Text, item.Format, WithId(item.Xml().Str(), found->second)};
    }
    changes.push_back({place, std::move(changed)});
  }
  std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
    return a.first.Paragraph != b.first.Paragraph ? a.first.Paragraph < b.first.Paragraph
                                                  : a.first.Item > b.first.Item;
  });
  for (auto& [place, item] : changes) {
    std::vector<TInline> replacement;
    if (item)
      replacement.push_back(std::move(*item));
    place.Paragraph->ReplaceItems(place.Item, place.Item + 1, std::move(replacement));
  }
}

TAnchor InsertFileFragment(const TAnchor& at, const TFragment& fragment) {
  TAnchor point = InsertionPoint(at);
  // Blocks after text start a paragraph of their own, so that the text keeps its
  // paragraph's formatting instead of taking that of the first block (a list item, a
  // heading).
  if (fragment.EndsWithMark && point.Offset > 0)
    point = StartOf(SplitParagraph(*point.Paragraph(), point.Offset));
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
