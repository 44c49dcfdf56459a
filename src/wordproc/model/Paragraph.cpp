/*
 * Holds a paragraph's items and keeps four things in step with them on each edit: the paragraph's
 * length, its story's counts, the item index and the owner link of each shape. Appending adds one
 * item at the end, while SetItems, SetRun and ReplaceInRun narrow the work to what changed and
 * fall back on ReplaceItems when a text must be cut in pieces. Old text is taken out of the counts
 * while it can still be read, then the items are stored, then the index and the length follow. A
 * paragraph outside a story skips the counts and notices but still keeps its length.
 */
#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Paragraph.h>

#include <algorithm>
#include <cstring>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

// Xml() returns a reference, so items without XML need an object that outlives the call.
const TSharedXml& TInline::NoXml() {
  static const TSharedXml none;
  return none;
}

const TCountedPtr<TShape>& TInline::NoShape() {
  static const TCountedPtr<TShape> none;
  return none;
}

// The initial length of 1 is the paragraph mark, which is why TextLength() is Length() - 1.
TParagraph::TParagraph() : TBlock(TNodeKind::Paragraph, 1) {}

// Shapes are counted and may outlive the paragraph, so their link back is cleared here. The
// comparison spares a shape that has since been given to another paragraph.
TParagraph::~TParagraph() {
  for (const auto& item : Items()) {
    if (item.Shape() && item.Shape()->FParagraph == this)
      item.Shape()->FParagraph = nullptr;
  }
}

namespace {

// Where the next piece of text ends: all of it when it is no longer than kLongRun bytes,
// else about half of that, at the start of a character.
size_t PieceEnd(std::string_view text) {
  if (text.size() <= TParagraph::kLongRun)
    return text.size();
  // Stepping back over continuation bytes (10xxxxxx) keeps a character whole. A text of 5000 ASCII
  // bytes comes out as 1024, 1024, 1024 and 1928: the last rest is within kLongRun and is taken
  // entire.
  size_t cut = TParagraph::kLongRun / 2;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return cut;
}

// Lets InPieces hand back the usual short items without building a second vector.
bool HasLongRun(const std::vector<TInline>& items) {
  return std::any_of(items.begin(), items.end(), [](const TInline& item) {
    return item.Kind() == TInlineKind::Text && item.Text.size() > TParagraph::kLongRun;
  });
}

// The items with every text longer than kLongRun held in pieces.
std::vector<TInline> InPieces(std::vector<TInline> items) {
  if (!HasLongRun(items))
    return items;
  std::vector<TInline> pieces;
  for (TInline& item : items) {
    if (item.Kind() != TInlineKind::Text || item.Text.size() <= TParagraph::kLongRun) {
      pieces.push_back(std::move(item));
      continue;
    }
    std::string_view rest = item.Text;
    while (!rest.empty()) {
      const size_t cut = PieceEnd(rest);
      // Each piece carries the same format, so the pieces still read as one run.
      pieces.push_back(TInline{TInlineKind::Text, rest.substr(0, cut), item.Format});
      rest.remove_prefix(cut);
    }
  }
  return pieces;
}

std::ptrdiff_t LengthOf(std::span<const TInline> items) {
  size_t length = 0;
  for (const TInline& item : items)
    length += ItemLength(item);
  return static_cast<std::ptrdiff_t>(length);
}

// Shapes are compared by pointer along with the rest, so a clone of a shape does not pass for the
// shape itself.
bool SameItem(const TInline& a, const TInline& b) {
  return a.Kind() == b.Kind() && a.Text == b.Text && a.Format == b.Format && a.Xml() == b.Xml() &&
         a.Shape() == b.Shape();
}

std::vector<TShape*> ShapesOf(std::span<const TInline> items) {
  std::vector<TShape*> shapes;
  for (const TInline& item : items) {
    if (item.Shape())
      shapes.push_back(item.Shape().get());
  }
  return shapes;
}

// Only Text items enter the story's counts. Character items add to the paragraph's length but not
// here, so the two totals can differ. A sign of -1 takes the items out again.
void CountItems(TStory* story, std::span<const TInline> items, int sign) {
  if (!story)
    return;
  for (const TInline& item : items) {
    if (item.Kind() == TInlineKind::Text)
      story->Counts().Add(item.Text, sign);
  }
}

// The number of bytes at the start, or at the end, in which two texts agree, compared
// eight at a time.
size_t SameBytesAtStart(std::string_view a, std::string_view b) {
  const size_t size = std::min(a.size(), b.size());
  size_t same = 0;
  while (same + 8 <= size && std::memcmp(a.data() + same, b.data() + same, 8) == 0)
    same += 8;
  // Finds the exact end inside the block that differed, or in the last bytes too few for a block:
  // 11 equal bytes are 8 from the loop above and 3 from this one.
  while (same < size && a[same] == b[same])
    ++same;
  return same;
}

size_t SameBytesAtEnd(std::string_view a, std::string_view b) {
  const size_t size = std::min(a.size(), b.size());
  size_t same = 0;
  while (same + 8 <= size &&
         std::memcmp(a.data() + a.size() - same - 8, b.data() + b.size() - same - 8, 8) == 0)
    same += 8;
  while (same < size && a[a.size() - same - 1] == b[b.size() - same - 1])
    ++same;
  return same;
}

// Takes one text out of the story's counts and another in, counting only the bytes between
// what the two share at their ends; returns the change of length.
std::ptrdiff_t CountReplacement(TStory* story, std::string_view was, std::string_view is) {
  const size_t head = SameBytesAtStart(was, is);
  was.remove_prefix(head);
  is.remove_prefix(head);
  // The tail is sought in what the head has left, so the two cannot overlap. From "aa" to "aaa"
  // the head is 2, nothing remains of the old text, and one "a" is counted in, a change of +1.
  const size_t tail = SameBytesAtEnd(was, is);
  was.remove_suffix(tail);
  is.remove_suffix(tail);
  if (story) {
    story->Counts().Add(was, -1);
    story->Counts().Add(is, 1);
  }
  // Counting characters by their first bytes comes out the same for any cut of the bytes.
  return static_cast<std::ptrdiff_t>(CharCount(is)) - static_cast<std::ptrdiff_t>(CharCount(was));
}

// Counts the text of items that take the place of others in and out of the story's counts
// and returns the change of length. One piece of text in place of another, as an edit in
// a long paragraph makes, counts only the bytes between what the two share at their ends.
std::ptrdiff_t CountChange(TStory* story, std::span<const TInline> old,
                           std::span<const TInline> items) {
  if (old.size() != 1 || items.size() != 1 || old[0].Kind() != TInlineKind::Text ||
      items[0].Kind() != TInlineKind::Text) {
    CountItems(story, old, -1);
    CountItems(story, items, 1);
    return LengthOf(items) - LengthOf(old);
  }
  return CountReplacement(story, old[0].Text, items[0].Text);
}

}  // namespace

TParagraph::TItems& TParagraph::TItems::operator=(const TItems& other) {
  if (this == &other)
    return *this;
  if (const TInline* one = other.One())
    SetOne(*one);
  else if (const TItemList* list = other.List())
    SetList(list->Items);
  else
    Clear();
  return *this;
}

// Frees the former list by hand, since an item never frees a list it holds. The new list starts
// without an index, so a copied paragraph builds its own when asked.
void TParagraph::TItems::SetList(std::vector<TInline> items) {
  auto* list = new TItemList{std::move(items), nullptr};
  delete FHolder.List();
  FHolder = TInline(list);
}

// Gives bare access to the stored items. A caller that alters a text must itself see to the
// counts, ItemsReplaced and ChangeLength.
std::span<TInline> TParagraph::MutableItems() {
  if (TInline* one = FItems.One())
    return {one, 1};
  if (TItemList* list = FItems.List())
    return list->Items;
  return {};
}

TItemIndex* TParagraph::LongIndex() const {
  const TItemList* list = FItems.List();
  if (!list || list->Items.size() <= kFewItems)
    return nullptr;
  // Built from the items as they are now; from then on each change of them has to go through
  // ItemsReplaced, or the index would give stale offsets.
  if (!list->Index)
    list->Index = std::make_unique<TItemIndex>(list->Items);
  return list->Index.get();
}

// Call it once the list holds the new items, because the index reads them. first and last refer to
// the positions before the change. Without an index nothing is needed, as a later LongIndex()
// starts afresh.
void TParagraph::ItemsReplaced(size_t first, size_t last, size_t count) {
  TItemList* list = FItems.List();
  if (!list || !list->Index)
    return;
  if (list->Items.size() <= kFewItems) {
    list->Index.reset();
  } else {
    list->Index->Replaced(list->Items, first, last, count);
  }
}

size_t TParagraph::ItemStart(size_t index) const {
  MERIVO_ASSERT(index <= Items().size());
  if (const TItemIndex* longIndex = LongIndex())
    return longIndex->Start(index);
  const std::span<const TInline> items = Items();
  // With one item at most, the answer is either 0 or the whole length, so no characters are
  // counted.
  if (items.size() <= 1)
    return index == 0 ? 0 : TextLength();
  size_t start = 0;
  for (size_t i = 0; i < index && i < items.size(); ++i)
    start += ItemLength(items[i]);
  return start;
}

// For the items "ab", a mark and "cde", offset 1 gives item 0, offset 2 gives the mark (item 1),
// offset 3 gives item 2 and offset 5 gives the item count, 3.
size_t TParagraph::ItemFrom(size_t offset) const {
  if (const TItemIndex* index = LongIndex())
    return index->From(offset);
  const std::span<const TInline> items = Items();
  // The one item, unless it is text that ends at or before the offset.
  if (items.size() == 1)
    return TextLength() > 0 && TextLength() <= offset ? 1 : 0;
  size_t start = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t end = start + ItemLength(items[i]);
    if (end > offset || (end == start && start >= offset))
      return i;
    start = end;
  }
  return items.size();
}

// Moves the storage from none to one item in place to a list as items arrive. It leaves the length
// and the story's counts alone: callers whose item has characters adjust them.
void TParagraph::Append(TInline item) {
  if (TInline* one = FItems.One()) {
    std::vector<TInline> items;
    items.reserve(2);
    items.push_back(std::move(*one));
    items.push_back(std::move(item));
    FItems.SetList(std::move(items));
  } else if (TItemList* list = FItems.List()) {
    list->Items.push_back(std::move(item));
    ItemsReplaced(list->Items.size() - 1, list->Items.size() - 1, 1);
  } else {
    FItems.SetOne(std::move(item));
  }
  TextChanged();
}

void TParagraph::TextChanged() {
  if (TStory* story = Story())
    story->TextChanged(*this);
}

// An empty text still adds an empty run, which keeps its format. The characters are counted once
// for the whole text, after it is made valid, so cutting it in pieces does not affect the length.
void TParagraph::AppendRun(std::string text, TCharFormat format) {
  if (!text.empty())
    text = ValidUtf8(std::move(text));
  const auto added = static_cast<std::ptrdiff_t>(CharCount(text));
  if (TStory* story = Story())
    story->Counts().Add(text, 1);
  TInline run{TInlineKind::Text, text, std::move(format)};
  if (run.Text.size() <= kLongRun) {
    Append(std::move(run));
  } else {
    for (TInline& piece : InPieces({std::move(run)}))
      Append(std::move(piece));
  }
  ChangeLength(added);
}

// The length grows by a fixed 1, so character must hold exactly one character to agree with
// ItemLength.
void TParagraph::AppendCharacter(std::string character, TSharedXml xml) {
  Append(TInline{TInlineKind::Character, character, {}, std::move(xml)});
  ChangeLength(1);
}

void TParagraph::AppendMark(TSharedXml xml) {
  Append(TInline{TInlineKind::Mark, {}, {}, std::move(xml)});
}

void TParagraph::AppendObject(TSharedXml xml) {
  Append(TInline{TInlineKind::Object, {}, {}, std::move(xml)});
}

TShape& TParagraph::AppendShape(std::string anchorXml, bool hasText) {
  auto shape = MakeCounted<TShape>(std::move(anchorXml), hasText);
  shape->FParagraph = this;
  // The item shares ownership with the local pointer, so the reference returned stays good for as
  // long as the item, or another owner, keeps the shape.
  Append(TInline(shape));
  if (TStory* story = Story()) {
    if (TDocument* document = story->Document())
      document->ShapesChanged();
  }
  return *shape;
}

void TParagraph::SetItems(std::vector<TInline> items) {
  ReplaceItems(0, Items().size(), std::move(items));
}

// Narrows the range to the items that differ, moves shape links and counts from old to new, then
// stores the result in the form its size calls for. New texts that are too long are cut first, so
// the counts of items below are those of the pieces.
void TParagraph::ReplaceItems(size_t firstIn, size_t lastIn, std::vector<TInline> itemsIn) {
  MERIVO_ASSERT(firstIn <= lastIn && lastIn <= Items().size());
  std::vector<TInline> items = InPieces(std::move(itemsIn));
  // Items that stay as they were at either end are left in place.
  size_t first = firstIn;
  size_t last = lastIn;
  size_t head = 0;
  size_t tail = items.size();
  const std::span<const TInline> before = Items();
  // Replacing A B C by A X C ends with only B giving way to X. The bounds on both ranges stop the
  // two loops from matching an item twice: A replaced by A A leaves one A to insert.
  while (first < last && head < tail && SameItem(before[first], items[head])) {
    ++first;
    ++head;
  }
  while (first < last && head < tail && SameItem(before[last - 1], items[tail - 1])) {
    --last;
    --tail;
  }
  // The tail goes first, so that head still counts from the start of the vector.
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(tail), items.end());
  items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
  const std::span<const TInline> old = before.subspan(first, last - first);
  const std::vector<TShape*> oldShapes = ShapesOf(old);
  // Old shapes are released before new ones are claimed. In the other order a shape present in
  // both sets would end up with no paragraph.
  for (TShape* shape : oldShapes) {
    if (shape->FParagraph == this)
      shape->FParagraph = nullptr;
  }
  const std::vector<TShape*> newShapes = ShapesOf(items);
  for (TShape* shape : newShapes)
    shape->FParagraph = this;
  TStory* story = Story();
  // Must come before the items are moved below, as old is a view of the storage they leave.
  const std::ptrdiff_t delta = CountChange(story, old, items);

  const size_t count = items.size();
  TItemList* list = FItems.List();
  std::vector<TInline> all;
  if (first == 0 && last == before.size()) {
    all = std::move(items);
  } else if (list) {
    all = std::move(list->Items);
    const auto from = all.begin() + static_cast<std::ptrdiff_t>(first);
    // An equal number of items is written over the old ones, so those behind them need not shift.
    if (count == last - first) {
      std::move(items.begin(), items.end(), from);
    } else {
      const auto at = all.erase(from, all.begin() + static_cast<std::ptrdiff_t>(last));
      all.insert(at, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
  } else {
    // One item, which stays, and others before or after it.
    TInline& one = *FItems.One();
    all = std::move(items);
    // As the single item stays, this is an insertion at one of its sides. At first == 0 the new
    // items come before it and it goes in after all count of them; otherwise it goes to the front.
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(first == 0 ? count : 0), std::move(one));
  }
  // Keeping the same list object keeps its index, which is then updated for the narrowed range
  // instead of being built anew.
  if (list && all.size() >= 2) {
    list->Items = std::move(all);
    ItemsReplaced(first, last, count);
  } else if (all.size() >= 2) {
    FItems.SetList(std::move(all));
  } else if (all.size() == 1) {
    FItems.SetOne(std::move(all.front()));
  } else {
    FItems.Clear();
  }
  ChangeLength(delta);
  if (story)
    story->TextChanged(*this);
  // Compares addresses only, since shapes that were dropped may be gone by now. The same shapes in
  // the same order give the document no notice.
  if (oldShapes != newShapes && story) {
    if (TDocument* document = story->Document())
      document->ShapesChanged();
  }
}

void TParagraph::SetRun(size_t index, std::string text, TCharFormat format) {
  // The text will be held in several items, so the indices of the items behind this one move up.
  if (text.size() > kLongRun) {
    ReplaceItems(index, index + 1, {TInline{TInlineKind::Text, text, std::move(format)}});
    return;
  }
  MERIVO_ASSERT(index < Items().size() && Items()[index].Kind() == TInlineKind::Text);
  TInline& item = MutableItems()[index];
  TStory* story = Story();
  // Reads the old text, so it has to run before the assignment below.
  const std::ptrdiff_t delta = CountReplacement(story, item.Text, text);
  if (story)
    story->TextChanged(*this);
  item.Text = std::move(text);
  item.Format = std::move(format);
  ItemsReplaced(index, index + 1, 1);
  ChangeLength(delta);
}

void TParagraph::ReplaceInRun(size_t index, size_t from, size_t to, std::string_view text) {
  MERIVO_ASSERT(index < Items().size() && Items()[index].Kind() == TInlineKind::Text);
  const TInline& run = Items()[index];
  MERIVO_ASSERT(from <= to && to <= run.Text.size());
  MERIVO_ASSERT(from == run.Text.size() || Utf8SequenceLength(run.Text, from) != 0);
  MERIVO_ASSERT(to == run.Text.size() || Utf8SequenceLength(run.Text, to) != 0);
  // A run of 2000 bytes with 10 replaced by 100 would reach 2090, over the limit, so it takes the
  // way through SetRun and is held as pieces of 1024 and 1066 if all its characters are single
  // bytes.
  if (run.Text.size() - (to - from) + text.size() > kLongRun) {
    std::string changed(run.Text.substr(0, from));
    changed.append(text).append(run.Text.substr(to));
    SetRun(index, std::move(changed), run.Format);
    return;
  }
  TInline& item = MutableItems()[index];
  // A view into the run itself: the counts and the change of length are taken from it before
  // Replace alters those bytes.
  const std::string_view removed = item.Text.substr(from, to - from);
  if (TStory* story = Story()) {
    story->Counts().Add(removed, -1);
    story->Counts().Add(text, 1);
    story->TextChanged(*this);
  }
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(CharCount(text)) -
                               static_cast<std::ptrdiff_t>(CharCount(removed));
  item.Text.Replace(from, to, text);
  ItemsReplaced(index, index + 1, 1);
  ChangeLength(delta);
}

// The properties are one shared value, so a new one is made with the other two parts carried over.
// The document is told because the mark may now end a section, or no longer end one.
void TParagraph::SetSectionPropsXml(TSharedXml xml) {
  FProps =
      TShared<TParagraphProps>({FProps.Get().PropsXml, FProps.Get().MarkFormat, std::move(xml)});
  if (TStory* story = Story()) {
    if (TDocument* document = story->Document())
      document->SectionsChanged();
  }
}

// With equal section properties the source's value can be shared whole; otherwise a new one joins
// its format to this paragraph's own section properties.
void TParagraph::CopyFormatOf(const TParagraph& source) {
  if (source.SharedSectionPropsXml() == SharedSectionPropsXml())
    FProps = source.FProps;
  else
    FProps = TShared<TParagraphProps>(
        {source.SharedPropsXml(), source.MarkFormat(), SharedSectionPropsXml()});
}

// Marks, objects and shapes add nothing, their text being empty. The reserved size is in
// characters, so text beyond ASCII may still make the string grow.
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

TNodePtr<TBlock> TParagraph::Clone() const {
  auto copy = NewNode<TParagraph>();
  copy->FProps = FProps;
  copy->FItems = FItems;
  copy->SetIds(FParaId, FTextId);
  // Copying the items shares their shapes, so each is replaced by a clone that belongs to the
  // copy. Otherwise both paragraphs would hold one shape, which can name only one of them as its
  // own.
  for (TInline& item : copy->MutableItems()) {
    if (item.Shape()) {
      item.SetShape(item.Shape()->Clone());
      item.Shape()->FParagraph = copy.get();
    }
  }
  // The copy starts at length 1 for its mark: with 5 characters of text it reaches 6, as the
  // source has.
  copy->ChangeLength(static_cast<std::ptrdiff_t>(TextLength()));
  return copy;
}

}  // namespace merivo::wordproc
