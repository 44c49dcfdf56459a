/*
 * Builds tables, copies and deletes their rows, and keeps cell widths in step with the column
 * grid. New rows and tables are filled while detached and then inserted, and empty copies of a row
 * carry over formatting but no text. When rows holding shapes are copied in or deleted, the
 * document is told once, after the rows are in place or gone. A cell's column is worked out by
 * adding up the spans of the cells before it, with a span below 1 counted as 1.
 */
#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/model/NodeMemory.h>

#include <numeric>

#include <merivo/wordproc/edit/Removal.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

// Calls itself for the cells of nested tables, so a shape at any depth counts.
bool ContainsShapes(const TBlockContainer& container) {
  for (const auto& block : container.Blocks()) {
    if (const TParagraph* paragraph = block->AsParagraph()) {
      for (const auto& item : paragraph->Items()) {
        if (item.Shape())
          return true;
      }
    } else {
      for (const auto& row : block->AsTable()->Rows()) {
        for (const auto& cell : row->Cells()) {
          if (ContainsShapes(*cell))
            return true;
        }
      }
    }
  }
  return false;
}

// The width of a cell by its own width or by the grid columns it spans.
int64_t CellWidthTwips(const TCell& cell) {
  if (cell.WidthTwips())
    return *cell.WidthTwips();
  const TRow* row = cell.Row();
  const TTable* table = row ? row->Table() : nullptr;
  if (!table)
    return 0;
  const auto& grid = table->GridTwips();
  size_t column = 0;
  for (const auto& each : row->Cells()) {
    const size_t span = static_cast<size_t>(std::max(1, each->Merge().GridSpan));
    if (each.get() == &cell) {
      int64_t width = 0;
      // With a grid of 1000, 2000, 3000 and cells spanning 1 and 2 columns, the second cell starts
      // at column 1 and gets 5000. Columns past the grid's end add nothing.
      for (size_t i = column; i < column + span && i < grid.size(); ++i)
        width += grid[i];
      return width;
    }
    column += span;
  }
  return 0;
}

}  // namespace

// Goes from the innermost holder outwards: a cell or text box whose width is not positive is
// passed over. Without a document, a default-made one supplies the width.
int64_t AvailableWidthTwips(const TAnchor& at) {
  if (!at.Leaf)
    return 0;
  if (const TCell* cell = CellOf(*at.Leaf)) {
    if (const int64_t width = CellWidthTwips(*cell); width > 0)
      return width;
  }
  const TStory* story = at.Leaf->Story();
  if (story && story->Shape() && story->Shape()->TextWidthTwips() > 0) {
    return story->Shape()->TextWidthTwips();
  }
  const TDocument* document = story ? story->Document() : nullptr;
  return document ? document->TextWidthTwips() : TDocument().TextWidthTwips();
}

// columns must not be 0, since the width is divided by it, and the point must lie in a paragraph.
// The division drops the remainder: 10000 twips over 3 columns gives 3333 each.
TTable& AddTable(const TAnchor& at, size_t rows, size_t columns) {
  const TAnchor point = InsertionPoint(at);
  TParagraph& paragraph = *point.Paragraph();
  // Read before the split below, while the offset still counts within the whole paragraph.
  const TCharFormat format = FormatForInsert(paragraph, point.Offset);
  const int64_t columnWidth = AvailableWidthTwips(point) / static_cast<int64_t>(columns);

  auto table = NewNode<TTable>();
  table->SetPropsXml(kNewTablePropsXml);
  table->SetGridTwips(std::vector<int64_t>(columns, columnWidth));
  for (size_t r = 0; r < rows; ++r) {
    TRow& row = table->AppendRow();
    for (size_t c = 0; c < columns; ++c) {
      TCell& cell = row.AppendCell();
      cell.SetWidthTwips(columnWidth);
      TParagraph& cellParagraph = cell.AppendParagraph();
      cellParagraph.SetPropsXml(paragraph.SharedPropsXml());
      cellParagraph.SetMarkFormat(format);
    }
  }
  // SplitParagraph returns the second half, so the table lands between the halves. At the end of
  // the text that half has no characters, but it still leaves a paragraph after the table.
  TBlock* before = point.Offset == 0 ? static_cast<TBlock*>(&paragraph)
                                     : &SplitParagraph(paragraph, point.Offset);
  return static_cast<TTable&>(before->Container()->Insert(before, table));
}

TNodePtr<TRow> EmptyCopyOfRow(const TRow& row) {
  auto copy = NewNode<TRow>();
  copy->SetPropsXml(row.SharedPropsXml());
  for (const auto& cell : row.Cells()) {
    auto cellCopy = NewNode<TCell>();
    cellCopy->CopyPropsOf(*cell);
    TParagraph& paragraph = cellCopy->AppendParagraph();
    // The first leaf can lie in a nested table; the paragraph there then gives the formatting.
    const TNode* leaf = FirstLeaf(*cell);
    if (leaf && leaf->Kind() == TNodeKind::Paragraph) {
      const TParagraph& source = static_cast<const TParagraph&>(*leaf);
      paragraph.CopyFormatOf(source);
      // An empty run keeps the character formatting for the text put in later.
      if (source.TextLength() > 0)
        paragraph.AppendRun("", FormatOfCharacter(source, 0));
    }
    copy->InsertCell(nullptr, cellCopy);
  }
  return copy;
}

// Each copy goes directly above row, so the first one made ends up on top and is returned. With a
// count of 0, row itself is returned.
TRow& InsertRowsAbove(TRow& row, size_t count) {
  TTable& table = *row.Table();
  TRow* first = &row;
  for (size_t i = 0; i < count; ++i) {
    TRow& added = table.InsertRow(&row, EmptyCopyOfRow(row));
    if (i == 0)
      first = &added;
  }
  return *first;
}

// Where a nested table begins at the same position as the row around it, the inner row is
// returned, as RowOf finds the innermost.
TRow* RowStartingAt(const TAnchor& at) {
  const TAnchor point = Normalized(at);
  if (!point.Leaf || point.Offset != 0)
    return nullptr;
  TRow* row = RowOf(*point.Leaf);
  return row && FirstLeaf(*row) == point.Leaf.get() ? row : nullptr;
}

size_t InsertRowCopies(TRow& row, const TTable& rows) {
  TTable& table = *row.Table();
  size_t length = 0;
  bool shapes = false;
  for (const auto& copied : rows.Rows()) {
    length += copied->Length();
    for (const auto& cell : copied->Cells())
      shapes = shapes || ContainsShapes(*cell);
    // Inserting before the same row each time keeps the copies in their source order.
    table.InsertRow(&row, copied->Clone());
  }
  if (shapes) {
    if (TStory* story = table.Story(); story && story->Document())
      story->Document()->ShapesChanged();
  }
  return length;
}

// The table must have at least one row to copy.
TRow& AppendRowCopy(TTable& table) {
  return table.InsertRow(nullptr, EmptyCopyOfRow(*table.LastRow()));
}

// Works in a fixed order: notes and comments are gathered while the items still exist, then the
// rows go, and only then is the removal finished. Both rows must belong to the same table, with
// first not after last.
TAnchor DeleteRows(TRow& first, TRow& last) {
  TTable& table = *first.Table();
  TDocument* document = table.Story() ? table.Story()->Document() : nullptr;
  // Taken now because last is removed before the result is worked out.
  TRow* after = last.Next();
  bool shapes = false;
  // Everything in the rows goes, the notes and comments of references in them too.
  TRemoval removal(StartOf(first), EndOf(last));
  for (TNode* leaf = FirstLeaf(first); leaf; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph) {
      // What Takes returns is not used, since no item of these rows is kept elsewhere.
      for (const TInline& item : static_cast<TParagraph*>(leaf)->Items())
        removal.Takes(item);
    }
    if (leaf == &last.End())
      break;
  }
  for (TRow* row = &first; row;) {
    // The next row, and whether this is the last one, are read before RemoveRow takes the row
    // away.
    TRow* next = row->Next();
    for (const auto& cell : row->Cells())
      shapes = shapes || ContainsShapes(*cell);
    const bool wasLast = row == &last;
    table.RemoveRow(*row);
    if (wasLast)
      break;
    row = next;
  }
  removal.NotesDone();
  if (shapes && document)
    document->ShapesChanged();
  if (after)
    return StartOf(*after);
  TBlockContainer& container = *table.Container();
  // Reached when the table's final row was among those deleted. Deleting rows 2 and 3 of 3 keeps
  // the table and returns the position after it; a paragraph is added when nothing follows, so
  // that there is such a position.
  TBlock* next = table.Next();
  if (!next)
    next = &container.AppendParagraph();
  if (table.Rows().empty())
    container.Remove(table);
  return StartOf(*next);
}

// Climbs from the parent, so the first row met is the innermost.
TRow* RowOf(const TNode& leaf) {
  for (TNode* node = leaf.Parent(); node; node = node->Parent()) {
    if (node->Kind() == TNodeKind::Row)
      return static_cast<TRow*>(node);
  }
  return nullptr;
}

// A row outside a table counts as number 1.
size_t RowNumber(const TRow& row) {
  const TTable* table = row.Table();
  return table ? table->LocateRow(row).first + 1 : 1;
}

size_t ColumnCount(const TTable& table) {
  if (!table.GridTwips().empty())
    return table.GridTwips().size();
  size_t count = 0;
  // Without a grid the first row stands for the table: spans of 1, 2 and 0 make 4 columns.
  if (const TRow* row = table.FirstRow()) {
    for (const auto& cell : row->Cells())
      count += static_cast<size_t>(std::max(1, cell->Merge().GridSpan));
  }
  return count;
}

void SetColumnWidth(TTable& table, size_t column, int64_t twips) {
  std::vector<int64_t> grid = table.GridTwips();
  // Only a table without a grid gets here, as ColumnCount otherwise returns the grid's own size.
  // All its columns then start out at the new width.
  if (grid.size() < ColumnCount(table))
    grid.resize(ColumnCount(table), twips);
  if (column >= grid.size())
    return;
  grid[column] = twips;
  for (const auto& row : table.Rows()) {
    size_t start = 0;
    for (const auto& cell : row->Cells()) {
      const size_t span = static_cast<size_t>(std::max(1, cell->Merge().GridSpan));
      // The one cell in the row that covers the column gets the sum of all the columns it spans.
      // Setting column 1 of 1000, 2000, 3000 to 2500 makes a cell over columns 0 and 1 3500 wide.
      if (start <= column && column < start + span) {
        int64_t width = 0;
        for (size_t i = start; i < start + span && i < grid.size(); ++i)
          width += grid[i];
        cell->SetWidthTwips(width);
        break;
      }
      start += span;
    }
  }
  table.SetGridTwips(std::move(grid));
}

}  // namespace merivo::wordproc
