#include "wordproc/edit/TextEdit.h"
#include "wordproc/model/NodeMemory.h"

#include <algorithm>

#include "wordproc/model/Document.h"

namespace merivo::wordproc {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool IsText(const TInline& item) {
  return item.Kind == TInlineKind::Text;
}

// Where inserted text of each span goes: the index of the hosting text item, or kNone
// when the paragraph has no text item at all.
std::vector<size_t> HostsOf(std::span<const TInline> items, const std::vector<size_t>& starts,
                            const std::vector<TTextSpan>& spans) {
  std::vector<size_t> hosts(spans.size(), kNone);
  size_t firstText = kNone;
  size_t carrierAtZero = kNone;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!IsText(items[i]))
      continue;
    if (firstText == kNone)
      firstText = i;
    if (!items[i].Text.empty())
      break;
    if (carrierAtZero == kNone)
      carrierAtZero = i;
  }
  size_t j = 0;
  for (size_t k = 0; k < spans.size(); ++k) {
    const TTextSpan& span = spans[k];
    if (span.From == span.To && span.From == 0) {
      hosts[k] = carrierAtZero != kNone ? carrierAtZero : firstText;
      continue;
    }
    // The item holding the first replaced character, or the character before an
    // empty span.
    const size_t target = span.From == span.To ? span.From - 1 : span.From;
    while (j < items.size() && !(IsText(items[j]) && starts[j] <= target &&
                                 target < starts[j] + items[j].Text.size())) {
      ++j;
    }
    hosts[k] = j < items.size() ? j : kNone;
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

void AddPiece(std::vector<TInline>& out, const TCharFormat& format, const std::string& text) {
  if (text.empty())
    return;
  if (!out.empty() && IsText(out.back()) && out.back().Format == format &&
      !out.back().Text.empty()) {
    out.back().Text += text;
    return;
  }
  out.push_back(TInline{TInlineKind::Text, text, format, {}, nullptr});
}

TDocument* DocumentOf(const TNode& node) {
  TStory* story = node.Story();
  return story ? story->Document() : nullptr;
}

// Gathers the marks of a block (to be kept when the block goes) and reports whether it
// holds shapes.
bool CollectMarks(const TBlock& block, std::vector<TInline>& marks) {
  bool shapes = false;
  if (const TParagraph* paragraph = block.AsParagraph()) {
    for (const auto& item : paragraph->Items()) {
      if (item.Kind == TInlineKind::Mark)
        marks.push_back(item);
      shapes = shapes || item.Shape != nullptr;
    }
    return shapes;
  }
  for (const auto& row : block.AsTable()->Rows()) {
    for (const auto& cell : row->Cells()) {
      for (const auto& inner : cell->Blocks())
        shapes = CollectMarks(*inner, marks) || shapes;
    }
  }
  return shapes;
}

void RemoveBlock(TBlockContainer& container, TBlock& block, std::vector<TInline>& marks) {
  TDocument* document = DocumentOf(container);
  const bool shapes = CollectMarks(block, marks);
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

TAnchor DeleteInContainer(TBlockContainer& container, TBlock& first, size_t a, size_t b);

// Deletes [a, b) of a row, relative to the start of its child `first` (a cell or the
// row end). Cells covered whole are cleared; the row-end mark stays.
void DeleteInRow(TNode& first, size_t a, size_t b) {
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
        DeleteInContainer(*cell, *cell->First(), from, to);
    }
    s = e;
    cell = next;
  }
}

// Deletes [a, b) of a table, relative to the start of its row `first`; rows stay.
void DeleteInTable(TRow& first, size_t a, size_t b) {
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
        DeleteInRow(child, from, to);
    }
    s = e;
    row = next;
  }
}

// Deletes [a, b) of a block container, relative to the start of its block `first`.
// Returns where the deleted text began.
TAnchor DeleteInContainer(TBlockContainer& container, TBlock& first, size_t a, size_t b) {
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
      ReplaceInParagraph(*paragraph, {{a, b}}, "");
      return At(*paragraph, a);
    }
    DeleteInTable(*b1->AsTable()->FirstRow(), a, b);
    return Normalized(AnchorWithin(*b1, a));
  }

  std::vector<TInline> marks;
  TParagraph* p1 = b1->AsParagraph();
  TParagraph* p2 = b2->AsParagraph();
  if (b > s2) {
    if (p2) {
      ReplaceInParagraph(*p2, {{0, b - s2}}, "");
    } else {
      DeleteInTable(*b2->AsTable()->FirstRow(), 0, b - s2);
    }
  }
  for (TBlock* block : middle)
    RemoveBlock(container, *block, marks);
  if (a == 0) {
    RemoveBlock(container, *b1, marks);
    b1 = nullptr;
    p1 = nullptr;
  } else if (p1) {
    ReplaceInParagraph(*p1, {{a, p1->TextLength()}}, "");
  } else {
    TTable& table = *b1->AsTable();
    DeleteInTable(*table.FirstRow(), a, table.Length());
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
    if (!IsText(item) || item.Text.empty()) {
      items.push_back(item);
      continue;
    }
    const size_t end = pos + item.Text.size();
    const size_t a = std::clamp(from, pos, end);
    const size_t b = std::clamp(to, pos, end);
    if (a == b || item.Format.Bold == bold) {
      items.push_back(item);
    } else {
      TCharFormat changed = item.Format;
      changed.Bold = bold;
      auto piece = [&](size_t x, size_t y, const TCharFormat& format) {
        if (y > x)
          items.push_back(
              TInline{TInlineKind::Text, item.Text.substr(x - pos, y - x), format, {}, nullptr});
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

TCharFormat FormatForInsert(const TParagraph& paragraph, size_t offset) {
  const auto& items = paragraph.Items();
  if (offset > 0) {
    size_t pos = 0;
    for (const auto& item : items) {
      if (IsText(item) && pos < offset && offset <= pos + item.Text.size())
        return item.Format;
      pos += item.Text.size();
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
  size_t pos = 0;
  for (const auto& item : paragraph.Items()) {
    if (IsText(item) && pos <= offset && offset < pos + item.Text.size())
      return item.Format;
    pos += item.Text.size();
  }
  return FormatForInsert(paragraph, offset);
}

void ReplaceInParagraph(TParagraph& paragraph, const std::vector<TTextSpan>& spans,
                        const std::string& text, const std::optional<TCharFormat>& format,
                        std::optional<bool> bold) {
  const std::span<const TInline> items = paragraph.Items();
  // The text of a paragraph that is one run, replaced whole: as filling a table cell does.
  if (items.size() == 1 && IsText(items[0]) && spans.size() == 1 && spans[0].From == 0 &&
      spans[0].To == items[0].Text.size() && !text.empty()) {
    TCharFormat result = format ? *format : items[0].Format;
    if (bold)
      result.Bold = *bold;
    paragraph.SetRun(0, text, std::move(result));
    return;
  }
  std::vector<size_t> starts(items.size());
  size_t pos = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    starts[i] = pos;
    pos += items[i].Text.size();
  }
  const std::vector<size_t> hosts = HostsOf(items, starts, spans);
  auto effective = [&](const TCharFormat& base) {
    TCharFormat result = format ? *format : base;
    if (bold)
      result.Bold = *bold;
    return result;
  };

  std::vector<TInline> out;
  size_t first = 0;  // the first span that can still touch the current item
  for (size_t i = 0; i < items.size(); ++i) {
    const TInline& item = items[i];
    const size_t s = starts[i];
    const size_t e = s + item.Text.size();
    while (first < spans.size() && spans[first].To < s)
      ++first;
    if (!IsText(item)) {
      if (item.Kind == TInlineKind::Mark || !RemovedBySpan(spans, first, s))
        out.push_back(item);
      continue;
    }
    bool touched = false;
    std::vector<TInline> pieces;
    size_t c = s;
    for (size_t k = first; k < spans.size() && spans[k].From <= e; ++k) {
      const TTextSpan& span = spans[k];
      const bool hosted = hosts[k] == i;
      if (!hosted && (span.To <= s || span.From >= e))
        continue;
      touched = true;
      const size_t keepTo = std::min(std::max(span.From, c), e);
      if (keepTo > c)
        AddPiece(pieces, item.Format, item.Text.substr(c - s, keepTo - c));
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
      AddPiece(pieces, item.Format, item.Text.substr(c - s));
    if (pieces.empty() && item.Text.empty()) {
      out.push_back(item);  // an empty run that only carries formatting stays
      continue;
    }
    for (auto& piece : pieces)
      out.push_back(std::move(piece));
  }
  for (size_t k = 0; k < spans.size(); ++k) {
    if (hosts[k] == kNone && !text.empty()) {
      out.push_back(
          TInline{TInlineKind::Text, text, effective(paragraph.MarkFormat()), {}, nullptr});
    }
  }
  paragraph.SetItems(std::move(out));
}

TParagraph& SplitParagraph(TParagraph& paragraph, size_t offset) {
  std::vector<TInline> left;
  std::vector<TInline> right;
  size_t pos = 0;
  for (const auto& item : paragraph.Items()) {
    const size_t end = pos + item.Text.size();
    if (offset == 0) {
      right.push_back(item);
    } else if (IsText(item) && pos < offset && offset < end) {
      TInline head = item;
      head.Text = item.Text.substr(0, offset - pos);
      TInline tail = item;
      tail.Text = item.Text.substr(offset - pos);
      left.push_back(std::move(head));
      right.push_back(std::move(tail));
    } else if (pos < offset || (pos == offset && item.Text.empty())) {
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

TAnchor InsertText(const TAnchor& at, const std::string& text,
                   const std::optional<TCharFormat>& format, std::optional<bool> bold) {
  const TAnchor point = InsertionPoint(at);
  TParagraph& paragraph = *point.Paragraph();
  const size_t k = point.Offset;
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() == 1) {
    ReplaceInParagraph(paragraph, {{k, k}}, text, format, bold);
    return At(paragraph, k + text.size());
  }
  TCharFormat effective = format ? *format : FormatForInsert(paragraph, k);
  if (bold)
    effective.Bold = *bold;
  ReplaceInParagraph(paragraph, {{k, k}}, lines.front(), effective);
  TParagraph& tail = SplitParagraph(paragraph, k + lines.front().size());
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    auto middle = NewNode<TParagraph>();
    middle->SetPropsXml(paragraph.SharedPropsXml());
    middle->SetMarkFormat(paragraph.MarkFormat());
    if (!lines[i].empty())
      middle->AppendRun(lines[i], effective);
    paragraph.Container()->Insert(&tail, middle);
  }
  ReplaceInParagraph(tail, {{0, 0}}, lines.back(), effective);
  return At(tail, lines.back().size());
}

TAnchor DeleteSpan(const TAnchor& fromIn, const TAnchor& to) {
  const TAnchor from = Normalized(fromIn);
  if (!from.Leaf || !to.Leaf)
    return from;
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
    DeleteInTable(static_cast<TRow&>(*first), a, b);
    return Normalized(AnchorWithin(*first, a));
  }
  if (common->Kind() == TNodeKind::Row) {
    DeleteInRow(*first, a, b);
    return Normalized(AnchorWithin(*first, a));
  }
  return Normalized(DeleteInContainer(static_cast<TBlockContainer&>(*common),
                                      static_cast<TBlock&>(*first), a, b));
}

TAnchor ReplaceSpan(const TAnchor& fromIn, const TAnchor& to, const std::string& text,
                    std::optional<bool> bold, TAnchor* start) {
  const TAnchor from = Normalized(fromIn);
  TParagraph* paragraph = from.Paragraph();
  const bool breaks = text.find_first_of("\r\n") != std::string::npos;
  size_t toOffset = to.Offset;
  // The last mark of a story or cell stays, so a span up to it ends before it.
  if (paragraph && to.Leaf == from.Leaf && !paragraph->Next()) {
    toOffset = std::min(toOffset, paragraph->TextLength());
  }
  if (paragraph && to.Leaf == from.Leaf && toOffset <= paragraph->TextLength() && !breaks &&
      from.Offset <= toOffset) {
    ReplaceInParagraph(*paragraph, {{from.Offset, toOffset}}, text, {}, bold);
    if (start)
      *start = from;
    return At(*paragraph, from.Offset + text.size());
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
        const size_t end = pos + item.Text.size();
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
        text.append(paragraph.Text(), a, textEnd - a);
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
