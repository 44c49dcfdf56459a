#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/NodeMemory.h>

#include <algorithm>
#include <cstring>

#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool IsText(const TInline& item) {
  return item.Kind() == TInlineKind::Text;
}

// Where the inserted text of a span goes: into a text item, as a run of its own in front
// of or after a character item, or at the paragraph's end.
struct THost {
  enum TMode { InText, Before, After, AtEnd };
  TMode Mode = AtEnd;
  size_t Item = kNone;
};

// starts: the start of each item, and the end of the last.
std::vector<THost> HostsOf(std::span<const TInline> items, const std::vector<size_t>& starts,
                           const std::vector<TTextSpan>& spans) {
  std::vector<THost> hosts(spans.size());
  // At offset 0 the text goes into the first text item there, an empty one (which only
  // carries formatting) first; otherwise in front of the first character.
  THost atZero;
  for (size_t i = 0; i < items.size() && starts[i] == 0; ++i) {
    if (IsText(items[i]) && (items[i].Text.empty() || atZero.Item == kNone)) {
      atZero = {THost::InText, i};
      if (items[i].Text.empty())
        break;
    }
    if (starts[i + 1] > starts[i]) {
      if (atZero.Item == kNone)
        atZero = {THost::Before, i};
      break;
    }
  }
  size_t j = 0;
  for (size_t k = 0; k < spans.size(); ++k) {
    const TTextSpan& span = spans[k];
    if (span.From == span.To && span.From == 0) {
      hosts[k] = atZero;
      continue;
    }
    // The item holding the first replaced character, or the character before an
    // empty span.
    const bool empty = span.From == span.To;
    const size_t target = empty ? span.From - 1 : span.From;
    while (j < items.size() && !(starts[j] <= target && target < starts[j + 1]))
      ++j;
    if (j == items.size())
      continue;
    if (IsText(items[j])) {
      hosts[k] = {THost::InText, j};
    } else {
      hosts[k] = {empty ? THost::After : THost::Before, j};
    }
  }
  return hosts;
}

bool RemovedBySpan(const std::vector<TTextSpan>& spans, size_t first, size_t position) {
  for (size_t k = first; k < spans.size() && spans[k].From < position; ++k) {
    if (spans[k].To > position)
      return true;
  }
  return false;
}

// Whether a span covers the character at position.
bool CoversCharacter(const std::vector<TTextSpan>& spans, size_t first, size_t position) {
  for (size_t k = first; k < spans.size() && spans[k].From <= position; ++k) {
    if (spans[k].To > position)
      return true;
  }
  return false;
}

void AddPiece(std::vector<TInline>& out, const TCharFormat& format, std::string_view text) {
  if (text.empty())
    return;
  if (!out.empty() && IsText(out.back()) && out.back().Format == format &&
      !out.back().Text.empty()) {
    out.back().Text += text;
    return;
  }
  out.push_back(TInline{TInlineKind::Text, text, format});
}

TDocument* DocumentOf(const TNode& node) {
  TStory* story = node.Story();
  return story ? story->Document() : nullptr;
}

// Gathers what stays of a block that goes (its marks, and the field and range boundaries
// whose partner stays) and reports whether it holds shapes.
bool CollectKept(const TBlock& block, TRemoval& removal, std::vector<TInline>& kept) {
  bool shapes = false;
  if (const TParagraph* paragraph = block.AsParagraph()) {
    for (const auto& item : paragraph->Items()) {
      if (!removal.Takes(item))
        kept.push_back(item);
      shapes = shapes || item.Shape() != nullptr;
    }
    return shapes;
  }
  for (const auto& row : block.AsTable()->Rows()) {
    for (const auto& cell : row->Cells()) {
      for (const auto& inner : cell->Blocks())
        shapes = CollectKept(*inner, removal, kept) || shapes;
    }
  }
  return shapes;
}

void RemoveBlock(TBlockContainer& container, TBlock& block, TRemoval& removal,
                 std::vector<TInline>& kept) {
  TDocument* document = DocumentOf(container);
  const bool shapes = CollectKept(block, removal, kept);
  container.Remove(block);
  if (shapes && document)
    document->ShapesChanged();
}

void AddItemsAtEnd(TParagraph& paragraph, const std::vector<TInline>& added) {
  if (added.empty())
    return;
  std::vector<TInline> items(paragraph.Items().begin(), paragraph.Items().end());
  items.insert(items.end(), added.begin(), added.end());
  paragraph.SetItems(std::move(items));
}

void AddItemsAtStart(TParagraph& paragraph, const std::vector<TInline>& added) {
  if (added.empty())
    return;
  std::vector<TInline> items = added;
  items.insert(items.end(), paragraph.Items().begin(), paragraph.Items().end());
  paragraph.SetItems(std::move(items));
}

TAnchor At(TNode& leaf, size_t offset) {
  return TAnchor{leaf.Shared(), offset};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

TAnchor DeleteInContainer(TBlockContainer& container, TBlock& first, size_t a, size_t b,
                          TRemoval& removal);

// Deletes [a, b) of a row, relative to the start of its child `first` (a cell or the
// row end). Cells covered whole are cleared; the row-end mark stays.
void DeleteInRow(TNode& first, size_t a, size_t b, TRemoval& removal) {
  if (first.Kind() == TNodeKind::RowEnd)
    return;
  size_t s = 0;
  for (TCell* cell = static_cast<TCell*>(&first); cell && s < b;) {
    TCell* next = cell->Next();
    const size_t length = cell->Length();
    const size_t e = s + length;
    if (e > a) {
      const size_t from = std::max(a, s) - s;
      const size_t to = std::min(b, e) - s;
      if (cell->First() && to > from)
        DeleteInContainer(*cell, *cell->First(), from, to, removal);
    }
    s = e;
    cell = next;
  }
}

// Deletes [a, b) of a table, relative to the start of its row `first`; rows stay.
void DeleteInTable(TRow& first, size_t a, size_t b, TRemoval& removal) {
  size_t s = 0;
  for (TRow* row = &first; row && s < b;) {
    TRow* next = row->Next();
    const size_t length = row->Length();
    const size_t e = s + length;
    if (e > a) {
      const size_t from = std::max(a, s) - s;
      const size_t to = std::min(b, e) - s;
      TNode& child = row->FirstCell() ? static_cast<TNode&>(*row->FirstCell()) : row->End();
      if (to > from)
        DeleteInRow(child, from, to, removal);
    }
    s = e;
    row = next;
  }
}

// Deletes [a, b) of a block container, relative to the start of its block `first`.
// Returns where the deleted text began.
TAnchor DeleteInContainer(TBlockContainer& container, TBlock& firstIn, size_t a, size_t b,
                          TRemoval& removal) {
  // The blocks before the one where the span begins are left alone.
  TBlock* holding = &firstIn;
  while (holding->Next() && a >= holding->Length()) {
    a -= holding->Length();
    b -= holding->Length();
    holding = holding->Next();
  }
  TBlock& first = *holding;
  TBlock* b2 = nullptr;
  size_t s2 = 0;
  std::vector<TBlock*> middle;
  size_t s = 0;
  for (TBlock* block = &first; block; block = block->Next()) {
    const size_t e = s + block->Length();
    if (!block->Next() && b >= e)
      b = e - 1;  // the container's last mark stays
    if (b < e) {
      b2 = block;
      s2 = s;
      break;
    }
    if (block != &first)
      middle.push_back(block);
    s = e;
  }
  if (!b2 || b <= a)
    return AnchorWithin(first, a);

  TBlock* b1 = &first;
  if (b1 == b2) {
    if (TParagraph* paragraph = b1->AsParagraph()) {
      ReplaceInParagraph(*paragraph, TTextSpan{a, b}, "", {}, {}, &removal);
      return At(*paragraph, a);
    }
    DeleteInTable(*b1->AsTable()->FirstRow(), a, b, removal);
    return Normalized(AnchorWithin(*b1, a));
  }

  std::vector<TInline> marks;
  TParagraph* p1 = b1->AsParagraph();
  TParagraph* p2 = b2->AsParagraph();
  if (b > s2) {
    if (p2) {
      ReplaceInParagraph(*p2, TTextSpan{0, b - s2}, "", {}, {}, &removal);
    } else {
      DeleteInTable(*b2->AsTable()->FirstRow(), 0, b - s2, removal);
    }
  }
  for (TBlock* block : middle)
    RemoveBlock(container, *block, removal, marks);
  if (a == 0) {
    RemoveBlock(container, *b1, removal, marks);
    b1 = nullptr;
    p1 = nullptr;
  } else if (p1) {
    ReplaceInParagraph(*p1, TTextSpan{a, p1->TextLength()}, "", {}, {}, &removal);
  } else {
    TTable& table = *b1->AsTable();
    DeleteInTable(*table.FirstRow(), a, table.Length(), removal);
  }

  if (p1 && p2) {
    AddItemsAtEnd(*p1, marks);
    JoinNextParagraph(*p1);
    return At(*p1, a);
  }
  if (p2) {
    AddItemsAtStart(*p2, marks);
    return b1 ? Normalized(AnchorWithin(*b1, a)) : At(*p2, 0);
  }
  if (p1) {
    AddItemsAtEnd(*p1, marks);
    return At(*p1, a);
  }
  // What stays goes in front of the table that follows: marks into its first cell, but
  // a field or range boundary never into a cell its partner is not in, so into a
  // paragraph of its own before the table.
  const bool characters = std::any_of(marks.begin(), marks.end(), [](const TInline& item) {
    return item.Kind() == TInlineKind::Character;
  });
  if (characters) {
    auto paragraph = NewNode<TParagraph>();
    paragraph->SetItems(std::move(marks));
    container.Insert(b2, paragraph);
    return b1 ? Normalized(AnchorWithin(*b1, a)) : At(*paragraph, 0);
  }
  TAnchor start = StartOf(*b2);
  if (TParagraph* paragraph = start.Paragraph())
    AddItemsAtStart(*paragraph, marks);
  return b1 ? Normalized(AnchorWithin(*b1, a)) : start;
}

std::vector<TNode*> PathOf(const TNode& leaf) {
  std::vector<TNode*> path;
  for (TNode* node = const_cast<TNode*>(&leaf); node; node = node->Parent())
    path.push_back(node);
  return path;
}

// The child of `parent` on a path from a leaf upwards.
TNode* ChildOn(const std::vector<TNode*>& path, const TNode* parent) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == parent)
      return path[i - 1];
  }
  return nullptr;
}

size_t LengthBetween(TNode* from, TNode* to) {
  size_t sum = 0;
  for (TNode* node = from; node && node != to;) {
    sum += node->Length();
    switch (node->Kind()) {
      case TNodeKind::Paragraph:
      case TNodeKind::Table:
        node = static_cast<TBlock*>(node)->Next();
        break;
      case TNodeKind::Row:
        node = static_cast<TRow*>(node)->Next();
        break;
      case TNodeKind::Cell: {
        TCell* cell = static_cast<TCell*>(node);
        node = cell->Next() ? static_cast<TNode*>(cell->Next()) : &cell->Row()->End();
        break;
      }
      default:
        node = nullptr;
    }
  }
  return sum;
}

void SetBoldInParagraph(TParagraph& paragraph, size_t from, size_t to, bool bold) {
  std::vector<TInline> items;
  size_t pos = 0;
  for (const auto& item : paragraph.Items()) {
    const size_t end = pos + ItemLength(item);
    if (!IsText(item) || item.Text.empty()) {
      items.push_back(item);
      pos = end;
      continue;
    }
    const size_t a = std::clamp(from, pos, end);
    const size_t b = std::clamp(to, pos, end);
    if (a == b || item.Format.Bold == bold) {
      items.push_back(item);
    } else {
      TCharFormat changed = item.Format;
      changed.Bold = bold;
      TUtf8Walker walker(item.Text);
      auto piece = [&](size_t x, size_t y, const TCharFormat& format) {
        if (y > x) {
          const size_t first = walker.ByteAt(x - pos);
          items.push_back(TInline{TInlineKind::Text,
                                  item.Text.substr(first, walker.ByteAt(y - pos) - first), format});
        }
      };
      piece(pos, a, item.Format);
      piece(a, b, changed);
      piece(b, end, item.Format);
    }
    pos = end;
  }
  paragraph.SetItems(std::move(items));
}

}  // namespace

namespace {

// Whether eight bytes hold a byte outside ASCII or a cell mark (0x07).
bool NotPlain(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  const uint64_t marks = word ^ 0x0707070707070707ull;
  const uint64_t markByte = (marks - 0x0101010101010101ull) & ~marks & 0x8080808080808080ull;
  return ((word & 0x8080808080808080ull) | markByte) != 0;
}

// Whether text is ASCII without cell marks, looked at eight bytes at a time.
bool IsPlain(std::string_view text) {
  const size_t size = text.size();
  if (size >= 8) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
      if (NotPlain(text.data() + i))
        return false;
    }
    return !NotPlain(text.data() + size - 8);
  }
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\x07')
      return false;
  }
  return true;
}

}  // namespace

TInsertable::TInsertable(const std::string& text) : FText(&text) {
  if (IsPlain(text))
    return;
  for (size_t i = 0; i < text.size();) {
    const size_t length = text[i] == '\x07' ? 0 : Utf8SequenceLength(text, i);
    if (length == 0) {
      FCleaned = ValidUtf8(text);
      FCleaned.erase(std::remove(FCleaned.begin(), FCleaned.end(), '\x07'), FCleaned.end());
      FText = &FCleaned;
      return;
    }
    i += length;
  }
}

size_t InsertedLength(const std::string& text) {
  const std::vector<std::string> lines = SplitLines(TInsertable(text).Text());
  size_t length = lines.size() - 1;
  for (const std::string& line : lines)
    length += CharCount(line);
  return length;
}

TCharFormat FormatForInsert(const TParagraph& paragraph, size_t offset) {
  const auto& items = paragraph.Items();
  if (offset > 0) {
    // The item holding the character before the offset, when it is text.
    for (size_t i = paragraph.ItemFrom(offset - 1); i < items.size(); ++i) {
      if (items[i].Text.empty())
        continue;
      if (IsText(items[i]))
        return items[i].Format;
      break;
    }
  }
  const TInline* firstText = nullptr;
  for (const auto& item : items) {
    if (!IsText(item))
      continue;
    if (!item.Text.empty())
      return firstText ? firstText->Format : item.Format;
    if (!firstText)
      firstText = &item;
  }
  return firstText ? firstText->Format : paragraph.MarkFormat();
}

TCharFormat FormatOfCharacter(const TParagraph& paragraph, size_t offset) {
  const auto& items = paragraph.Items();
  for (size_t i = paragraph.ItemFrom(offset); i < items.size(); ++i) {
    if (items[i].Text.empty())
      continue;
    if (IsText(items[i]))
      return items[i].Format;
    break;
  }
  return FormatForInsert(paragraph, offset);
}

namespace {

// The items [first, last) of a paragraph that spans (sorted) can change: from the item
// before the one holding the character before the first span (text put in may join it)
// to the last item that starts at or before the last span's end; all of a paragraph of
// few items (TParagraph::kFewItems).
std::pair<size_t, size_t> ItemsReached(const TParagraph& paragraph,
                                       const std::vector<TTextSpan>& spans) {
  const size_t count = paragraph.Items().size();
  if (count <= TParagraph::kFewItems)
    return {0, count};
  const size_t from = spans.front().From;
  size_t first = paragraph.ItemFrom(from > 0 ? from - 1 : 0);
  first = first > 0 ? first - 1 : 0;
  const size_t to = spans.back().To;
  size_t last = paragraph.ItemFrom(to);
  while (last < count && paragraph.ItemStart(last) <= to)
    ++last;
  return {first, last};
}

// Whether text holds a paragraph break: a test of each byte, which the short text of a
// cell or a field passes faster than a search for either of two bytes does.
bool HoldsBreak(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// One span of a paragraph that is one run, as filling a table cell or taking out a marker
// does: the run is written anew, when what goes in takes its formatting or the run is
// replaced whole. Returns whether it was.
bool ReplacedInRun(TParagraph& paragraph, TTextSpan span, const std::string& text,
                   const std::optional<TCharFormat>& format, std::optional<bool> bold) {
  const std::span<const TInline> all = paragraph.Items();
  if (all.size() != 1 || !IsText(all[0]))
    return false;
  const TInline& run = all[0];
  TCharFormat result = format ? *format : run.Format;
  if (bold)
    result.Bold = *bold;
  const bool whole = span.From == 0 && span.To == paragraph.TextLength();
  if (whole && !text.empty()) {
    paragraph.SetRun(0, text, std::move(result));
    return true;
  }
  if (text.empty() || result == run.Format) {
    TUtf8Walker walker(run.Text);
    const size_t from = walker.ByteAt(span.From);
    const size_t to = walker.ByteAt(span.To);
    paragraph.ReplaceInRun(0, from, to, text);
    return true;
  }
  return false;
}

}  // namespace

void ReplaceInParagraph(TParagraph& paragraph, TTextSpan span, const std::string& text,
                        const std::optional<TCharFormat>& format, std::optional<bool> bold,
                        TRemoval* removal) {
  if (!ReplacedInRun(paragraph, span, text, format, bold))
    ReplaceInParagraph(paragraph, std::vector<TTextSpan>{span}, text, format, bold, removal);
}

void ReplaceInParagraph(TParagraph& paragraph, const std::vector<TTextSpan>& spans,
                        const std::string& text, const std::optional<TCharFormat>& format,
                        std::optional<bool> bold, TRemoval* removal) {
  if (spans.size() == 1 && ReplacedInRun(paragraph, spans[0], text, format, bold))
    return;
  std::optional<TRemoval> ownRemoval;
  if (!removal)
    removal = &ownRemoval.emplace(paragraph, spans);
  // The items the spans reach, with their starts; text that goes in at the paragraph's
  // end needs them all.
  const std::pair<size_t, size_t> reached = ItemsReached(paragraph, spans);
  const size_t firstItem = reached.first;
  size_t lastItem = reached.second;
  std::span<const TInline> items;
  std::vector<size_t> starts;
  std::vector<THost> hosts;
  auto reach = [&] {
    items = paragraph.Items().subspan(firstItem, lastItem - firstItem);
    // No items need no starts: an empty paragraph is edited without them.
    starts.assign(items.empty() ? 0 : items.size() + 1, paragraph.ItemStart(firstItem));
    for (size_t i = 0; i < items.size(); ++i)
      starts[i + 1] = starts[i] + ItemLength(items[i]);
    hosts = HostsOf(items, starts, spans);
  };
  reach();
  const bool atEnd = std::any_of(hosts.begin(), hosts.end(),
                                 [](const THost& host) { return host.Mode == THost::AtEnd; });
  if (atEnd && lastItem < paragraph.Items().size()) {
    lastItem = paragraph.Items().size();
    reach();
  }
  auto effective = [&](const TCharFormat& base) {
    TCharFormat result = format ? *format : base;
    if (bold)
      result.Bold = *bold;
    return result;
  };

  std::vector<TInline> out;
  // The text of spans that goes in as a run of its own, at a given place.
  size_t own = 0;
  auto placeOwn = [&](THost::TMode mode, size_t item) {
    for (; own < spans.size(); ++own) {
      const THost& host = hosts[own];
      if (host.Mode == THost::InText)
        continue;
      if (host.Mode != mode || host.Item != item)
        break;
      if (!text.empty())
        AddPiece(out, effective(FormatForInsert(paragraph, spans[own].From)), text);
    }
  };
  size_t first = 0;  // the first span that can still touch the current item
  for (size_t i = 0; i < items.size(); ++i) {
    const TInline& item = items[i];
    const size_t s = starts[i];
    const size_t e = starts[i + 1];
    while (first < spans.size() && spans[first].To < s)
      ++first;
    placeOwn(THost::Before, i);
    if (!IsText(item)) {
      const bool covered = item.Kind() == TInlineKind::Character ? CoversCharacter(spans, first, s)
                                                                 : RemovedBySpan(spans, first, s);
      if (!covered || !removal->Takes(item))
        out.push_back(item);
      placeOwn(THost::After, i);
      continue;
    }
    bool touched = false;
    std::vector<TInline> pieces;
    TUtf8Walker walker(item.Text);
    auto keep = [&](size_t x, size_t y) {
      const size_t from = walker.ByteAt(x - s);
      AddPiece(pieces, item.Format, item.Text.substr(from, walker.ByteAt(y - s) - from));
    };
    size_t c = s;
    for (size_t k = first; k < spans.size() && spans[k].From <= e; ++k) {
      const TTextSpan& span = spans[k];
      const bool hosted = hosts[k].Mode == THost::InText && hosts[k].Item == i;
      if (!hosted && (span.To <= s || span.From >= e))
        continue;
      touched = true;
      const size_t keepTo = std::min(std::max(span.From, c), e);
      if (keepTo > c)
        keep(c, keepTo);
      c = keepTo;
      if (hosted)
        AddPiece(pieces, effective(item.Format), text);
      if (span.To > c)
        c = std::min(span.To, e);
    }
    if (!touched) {
      out.push_back(item);
      continue;
    }
    if (e > c)
      keep(c, e);
    if (pieces.empty() && item.Text.empty()) {
      out.push_back(item);  // an empty run that only carries formatting stays
      continue;
    }
    for (auto& piece : pieces)
      out.push_back(std::move(piece));
  }
  placeOwn(THost::AtEnd, kNone);
  paragraph.ReplaceItems(firstItem, lastItem, std::move(out));
  if (ownRemoval)
    ownRemoval->NotesDone();
}

TParagraph& SplitParagraph(TParagraph& paragraph, size_t offset) {
  std::vector<TInline> left;
  std::vector<TInline> right;
  size_t pos = 0;
  for (const auto& item : paragraph.Items()) {
    const size_t end = pos + ItemLength(item);
    if (offset == 0) {
      right.push_back(item);
    } else if (IsText(item) && pos < offset && offset < end) {
      const size_t cut = ByteOffset(item.Text, offset - pos);
      TInline head = item;
      head.Text = item.Text.substr(0, cut);
      TInline tail = item;
      tail.Text = item.Text.substr(cut);
      left.push_back(std::move(head));
      right.push_back(std::move(tail));
    } else if (pos < offset || (pos == offset && end == pos)) {
      left.push_back(item);
    } else {
      right.push_back(item);
    }
    pos = end;
  }
  auto added = NewNode<TParagraph>();
  added->SetPropsXml(paragraph.SharedPropsXml());
  added->SetMarkFormat(paragraph.MarkFormat());
  added->SetSectionPropsXml(paragraph.SharedSectionPropsXml());
  paragraph.SetSectionPropsXml({});
  TParagraph& tail =
      static_cast<TParagraph&>(paragraph.Container()->Insert(paragraph.Next(), added));
  paragraph.SetItems(std::move(left));
  tail.SetItems(std::move(right));
  return tail;
}

void JoinNextParagraph(TParagraph& paragraph) {
  TParagraph& next = *paragraph.Next()->AsParagraph();
  std::vector<TInline> items(paragraph.Items().begin(), paragraph.Items().end());
  items.insert(items.end(), next.Items().begin(), next.Items().end());
  paragraph.SetMarkFormat(next.MarkFormat());
  paragraph.SetSectionPropsXml(next.SharedSectionPropsXml());
  if (paragraph.ParaId() == 0)
    paragraph.SetIds(next.ParaId(), next.TextId());
  next.SetItems({});
  paragraph.Container()->Remove(next);
  paragraph.SetItems(std::move(items));
}

TAnchor InsertionPoint(const TAnchor& anchor) {
  TAnchor point = Normalized(anchor);
  if (point.Leaf && point.Leaf->Kind() == TNodeKind::RowEnd) {
    TRow* row = static_cast<TRowEnd&>(*point.Leaf).Row();
    TNode* leaf = row && row->LastCell() ? LastLeaf(*row->LastCell()) : nullptr;
    if (leaf && leaf->Kind() == TNodeKind::Paragraph) {
      return At(*leaf, static_cast<TParagraph*>(leaf)->TextLength());
    }
  }
  if (TParagraph* paragraph = point.Paragraph()) {
    point.Offset = std::min(point.Offset, paragraph->TextLength());
  }
  return point;
}

TAnchor InsertText(const TAnchor& at, const std::string& newText,
                   const std::optional<TCharFormat>& format, std::optional<bool> bold) {
  const TInsertable insertable(newText);
  const std::string& text = insertable.Text();
  const TAnchor point = InsertionPoint(at);
  TParagraph& paragraph = *point.Paragraph();
  const size_t k = point.Offset;
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() == 1) {
    ReplaceInParagraph(paragraph, TTextSpan{k, k}, text, format, bold);
    return At(paragraph, k + CharCount(text));
  }
  TCharFormat effective = format ? *format : FormatForInsert(paragraph, k);
  if (bold)
    effective.Bold = *bold;
  ReplaceInParagraph(paragraph, TTextSpan{k, k}, lines.front(), effective);
  TParagraph& tail = SplitParagraph(paragraph, k + CharCount(lines.front()));
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    auto middle = NewNode<TParagraph>();
    middle->SetPropsXml(paragraph.SharedPropsXml());
    middle->SetMarkFormat(paragraph.MarkFormat());
    if (!lines[i].empty())
      middle->AppendRun(lines[i], effective);
    paragraph.Container()->Insert(&tail, middle);
  }
  ReplaceInParagraph(tail, TTextSpan{0, 0}, lines.back(), effective);
  return At(tail, CharCount(lines.back()));
}

namespace {

TAnchor DeleteCovered(const TAnchor& from, const TAnchor& to, TRemoval& removal) {
  const std::vector<TNode*> fromPath = PathOf(*from.Leaf);
  const std::vector<TNode*> toPath = PathOf(*to.Leaf);
  TNode* common = nullptr;
  for (TNode* node : toPath) {
    if (std::find(fromPath.begin(), fromPath.end(), node) != fromPath.end()) {
      common = node;
      break;
    }
  }
  if (!common)
    return from;

  TNode* first = nullptr;
  size_t a = 0;
  size_t b = 0;
  if (common->Kind() == TNodeKind::RowEnd)
    return from;
  if (common->Kind() == TNodeKind::Paragraph) {
    if (to.Offset <= from.Offset)
      return from;
    first = common;
    common = common->Parent();
    a = from.Offset;
    b = to.Offset;
  } else {
    first = ChildOn(fromPath, common);
    TNode* last = ChildOn(toPath, common);
    a = PositionWithin(*first, from);
    b = LengthBetween(first, last) + PositionWithin(*last, to);
    if (b <= a)
      return from;
  }
  if (common->Kind() == TNodeKind::Row || common->Kind() == TNodeKind::Table) {
    // A span over a whole table (of one row or more) removes it.
    TTable& table = common->Kind() == TNodeKind::Table ? static_cast<TTable&>(*common)
                                                       : *static_cast<TRow&>(*common).Table();
    if (from == Normalized(StartOf(table)) && Normalized(to) == Normalized(EndOf(table))) {
      first = &table;
      common = table.Parent();
      a = 0;
      b = table.Length();
    }
  }
  if (common->Kind() == TNodeKind::Table) {
    DeleteInTable(static_cast<TRow&>(*first), a, b, removal);
    return Normalized(AnchorWithin(*first, a));
  }
  if (common->Kind() == TNodeKind::Row) {
    DeleteInRow(*first, a, b, removal);
    return Normalized(AnchorWithin(*first, a));
  }
  return Normalized(DeleteInContainer(static_cast<TBlockContainer&>(*common),
                                      static_cast<TBlock&>(*first), a, b, removal));
}

}  // namespace

TAnchor DeleteSpan(const TAnchor& fromIn, const TAnchor& to) {
  const TAnchor from = Normalized(fromIn);
  if (!from.Leaf || !to.Leaf)
    return from;
  TRemoval removal(from, to);
  const TAnchor start = DeleteCovered(from, to, removal);
  removal.NotesDone();
  return start;
}

namespace {

// The text of one leaf that a range covers, and the mark after it when the range covers
// that too ('\r', '\x07', or 0).
struct TPiece {
  TParagraph* Paragraph;  // null for a row end
  size_t From;
  size_t To;
  char Mark;
};

// text cut at its marks: the pieces between them and the marks themselves ('\r' for
// "\r", "\n" and "\r\n", '\x07' for cell and row marks).
std::vector<std::string> SplitAtMarks(const std::string& text, std::string& marks) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n' || c == '\x07') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      marks += c == '\x07' ? '\x07' : '\r';
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Whether [from, to) of a paragraph holds character items.
bool HoldsCharacters(const TParagraph& paragraph, size_t from, size_t to) {
  const auto items = paragraph.Items();
  size_t i = paragraph.ItemFrom(from);
  for (size_t position = paragraph.ItemStart(i); i < items.size() && position < to;
       position += ItemLength(items[i++])) {
    if (items[i].Kind() == TInlineKind::Character && position >= from)
      return true;
  }
  return false;
}

bool IsContinuation(std::string_view text, size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The number of characters at the start of a and b that are the same.
size_t CommonStart(std::string_view a, std::string_view b) {
  size_t bytes = 0;
  while (bytes < a.size() && bytes < b.size() && a[bytes] == b[bytes])
    ++bytes;
  while (bytes > 0 && (IsContinuation(a, bytes) || IsContinuation(b, bytes)))
    --bytes;
  return CharCount(a.substr(0, bytes));
}

// The number of characters at the end of a and b that are the same.
size_t CommonEnd(std::string_view a, std::string_view b) {
  size_t bytes = 0;
  while (bytes < a.size() && bytes < b.size() && a[a.size() - 1 - bytes] == b[b.size() - 1 - bytes])
    ++bytes;
  while (bytes > 0 && IsContinuation(a, a.size() - bytes))
    --bytes;
  return CharCount(a.substr(a.size() - bytes));
}

// Replaces [from, to) of a paragraph with insertable text. Where the range holds
// character items, what the new text keeps of the old stays: when the new text holds the
// old, only what stands before and after it goes in; otherwise only what lies between the
// longest start and end that the two share is replaced. So putting back the text read of
// a range, also with more around it, leaves its items where they were. Returns the
// offset after the new text.
size_t ReplaceKeepingItems(TParagraph& paragraph, size_t from, size_t to, const std::string& text,
                           std::optional<bool> bold, TRemoval* removal) {
  // The new text ends where the old one did, moved by the change of length.
  const size_t before = paragraph.TextLength();
  auto end = [&] { return to + paragraph.TextLength() - before; };
  const auto items = paragraph.Items();
  if ((items.size() == 1 && IsText(items[0])) || !HoldsCharacters(paragraph, from, to)) {
    ReplaceInParagraph(paragraph, TTextSpan{from, to}, text, {}, bold, removal);
    return end();
  }
  const std::string characters = paragraph.Text();
  TUtf8Walker walker(characters);
  const size_t first = walker.ByteAt(from);
  const std::string_view old =
      std::string_view(characters).substr(first, walker.ByteAt(to) - first);
  const std::string_view added = text;
  if (const size_t at = added.find(old); at != std::string_view::npos) {
    ReplaceInParagraph(paragraph, TTextSpan{to, to}, std::string(added.substr(at + old.size())), {},
                       bold);
    ReplaceInParagraph(paragraph, TTextSpan{from, from}, std::string(added.substr(0, at)), {},
                       bold);
    return end();
  }
  const size_t head = CommonStart(old, added);
  const std::string_view oldRest = old.substr(ByteOffset(old, head));
  const std::string_view addedRest = added.substr(ByteOffset(added, head));
  const size_t tail = CommonEnd(oldRest, addedRest);
  const std::string middle(addedRest.substr(0, ByteOffset(addedRest, CharCount(addedRest) - tail)));
  ReplaceInParagraph(paragraph, TTextSpan{from + head, to - tail}, middle, {}, bold, removal);
  return end();
}

// Puts text over a range of several leaves piece by piece, when the text has the range's
// marks in the same order: each text between two marks replaces the range's text between
// them, so that paragraphs, cells and rows keep their text where it stood. Putting back
// what was read of a range changes nothing. Returns the position after the new text, or
// nothing when the marks differ.
std::optional<TAnchor> PutPiecewise(const TAnchor& from, const TAnchor& toIn,
                                    const std::string& newText, std::optional<bool> bold) {
  const TAnchor to = Normalized(toIn);
  std::vector<TPiece> pieces;
  std::string marks;
  for (TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    const bool last = leaf == to.Leaf.get();
    const size_t a = leaf == from.Leaf.get() ? from.Offset : 0;
    const size_t b = last ? to.Offset : leaf->Length();
    TPiece piece{nullptr, 0, 0, 0};
    if (leaf->Kind() == TNodeKind::Paragraph) {
      auto& paragraph = static_cast<TParagraph&>(*leaf);
      piece = {&paragraph, a, std::min(b, paragraph.TextLength()), 0};
      if (b > paragraph.TextLength())
        piece.Mark = paragraph.EndsCell() ? '\x07' : '\r';
    } else if (b > a) {
      piece.Mark = '\x07';
    }
    pieces.push_back(piece);
    if (piece.Mark)
      marks += piece.Mark;
    if (last)
      break;
  }
  std::string textMarks;
  const std::vector<std::string> lines = SplitAtMarks(newText, textMarks);
  if (textMarks != marks || lines.size() < pieces.size())
    return std::nullopt;
  // A row end holds no text of its own: what stands between a cell's mark and the row's
  // mark is empty.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].Paragraph && !lines[i].empty())
      return std::nullopt;
  }
  TRemoval removal(from, to);
  TAnchor end = to;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TPiece& piece = pieces[i];
    if (!piece.Paragraph)
      continue;
    const TInsertable line(lines[i]);
    end = At(*piece.Paragraph, ReplaceKeepingItems(*piece.Paragraph, piece.From, piece.To,
                                                   line.Text(), bold, &removal));
  }
  removal.NotesDone();
  return end;
}

}  // namespace

TAnchor ReplaceSpan(const TAnchor& fromIn, const TAnchor& to, const std::string& newText,
                    std::optional<bool> bold, TAnchor* start) {
  const TInsertable insertable(newText);
  const std::string& text = insertable.Text();
  const TAnchor from = Normalized(fromIn);
  TParagraph* paragraph = from.Paragraph();
  const bool breaks = HoldsBreak(text);
  size_t toOffset = to.Offset;
  // The last mark of a story or cell stays, so a span up to it ends before it.
  if (paragraph && to.Leaf == from.Leaf && !paragraph->Next()) {
    toOffset = std::min(toOffset, paragraph->TextLength());
  }
  if (paragraph && to.Leaf == from.Leaf && toOffset <= paragraph->TextLength() && !breaks &&
      from.Offset <= toOffset) {
    if (start)
      *start = from;
    return At(*paragraph,
              ReplaceKeepingItems(*paragraph, from.Offset, toOffset, text, bold, nullptr));
  }
  if (from.Leaf != Normalized(to).Leaf) {
    if (std::optional<TAnchor> end = PutPiecewise(from, to, newText, bold)) {
      if (start)
        *start = from;
      return *end;
    }
  }
  std::optional<TCharFormat> format;
  if (paragraph) {
    format = from.Offset < paragraph->TextLength() ? FormatOfCharacter(*paragraph, from.Offset)
                                                   : FormatForInsert(*paragraph, from.Offset);
  }
  const TAnchor collapsed = InsertionPoint(DeleteSpan(from, to));
  if (start)
    *start = collapsed;
  return InsertText(collapsed, text, format, bold);
}

void SetBold(const TAnchor& from, const TAnchor& to, bool bold) {
  for (TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    if (TParagraph* paragraph =
            leaf->Kind() == TNodeKind::Paragraph ? static_cast<TParagraph*>(leaf) : nullptr) {
      const size_t a = leaf == from.Leaf.get() ? from.Offset : 0;
      const size_t b = leaf == to.Leaf.get() ? to.Offset : paragraph->Length();
      if (b > a) {
        SetBoldInParagraph(*paragraph, a, std::min(b, paragraph->TextLength()), bold);
        if (b > paragraph->TextLength()) {
          TCharFormat mark = paragraph->MarkFormat();
          mark.Bold = bold;
          paragraph->SetMarkFormat(mark);
        }
      }
    }
    if (leaf == to.Leaf.get())
      break;
  }
}

std::optional<bool> BoldOf(const TAnchor& from, const TAnchor& to) {
  std::optional<bool> result;
  bool mixed = false;
  for (TNode* leaf = from.Leaf.get(); leaf && !mixed; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph) {
      const TParagraph& paragraph = static_cast<TParagraph&>(*leaf);
      const size_t a = leaf == from.Leaf.get() ? from.Offset : 0;
      const size_t b =
          std::min(leaf == to.Leaf.get() ? to.Offset : paragraph.Length(), paragraph.TextLength());
      size_t pos = 0;
      for (const auto& item : paragraph.Items()) {
        const size_t end = pos + ItemLength(item);
        if (IsText(item) && std::max(a, pos) < std::min(b, end)) {
          if (result && *result != item.Format.Bold)
            mixed = true;
          result = item.Format.Bold;
        }
        pos = end;
      }
    }
    if (leaf == to.Leaf.get())
      break;
  }
  return mixed ? std::nullopt : result;
}

namespace {

// Appends the characters [from, to) of a paragraph's text, taken from the items they lie in.
void AppendText(const TParagraph& paragraph, size_t from, size_t to, std::string& text) {
  const auto items = paragraph.Items();
  size_t i = paragraph.ItemFrom(from);
  for (size_t start = paragraph.ItemStart(i); i < items.size() && start < to;
       start += ItemLength(items[i++])) {
    const std::string_view characters = items[i].Text;
    TUtf8Walker walker(characters);
    const size_t first = walker.ByteAt(from > start ? from - start : 0);
    text.append(characters, first, walker.ByteAt(to - start) - first);
  }
}

}  // namespace

std::string TextBetween(const TAnchor& from, const TAnchor& to) {
  std::string text;
  for (TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    const size_t a = leaf == from.Leaf.get() ? from.Offset : 0;
    const size_t b = leaf == to.Leaf.get() ? to.Offset : leaf->Length();
    if (leaf->Kind() == TNodeKind::RowEnd) {
      if (a == 0 && b >= 1)
        text += '\x07';
    } else {
      const TParagraph& paragraph = static_cast<TParagraph&>(*leaf);
      const size_t textEnd = std::min(b, paragraph.TextLength());
      if (textEnd > a)
        AppendText(paragraph, a, textEnd, text);
      if (b > paragraph.TextLength() && a <= paragraph.TextLength()) {
        text += paragraph.EndsCell() ? '\x07' : '\r';
      }
    }
    if (leaf == to.Leaf.get())
      break;
  }
  return text;
}

}  // namespace merivo::wordproc
