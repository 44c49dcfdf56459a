/*
 * Builds, copies and takes apart the tree of a table, its rows and its cells, keeping lengths and
 * text counts in step with the lists. A child is inserted detached, given its parent, and then
 * reported through ChangeLength and CountText; a row that is removed is reported while it is still
 * attached. Copies go through the same inserts, so their lengths are built up again rather than
 * copied.
 */
#include <merivo/wordproc/model/Table.h>

#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

TRow* TRowEnd::Row() const {
  return static_cast<TRow*>(Parent());
}

TRow* TCell::Row() const {
  return static_cast<TRow*>(Parent());
}

TNodePtr<TCell> TCell::Clone() const {
  auto copy = NewNode<TCell>();
  copy->FProps = FProps;
  for (const auto& block : Blocks())
    copy->Insert(nullptr, block->Clone());
  return copy;
}

// A row starts with length 1 for its end mark. The mark is a member and not in the list of cells,
// so its parent is set here.
TRow::TRow() : TNode(TNodeKind::Row, 1) {
  FEnd.SetParent(this);
}

TRow::~TRow() {
  // A cell may be held elsewhere and outlive the row, so its pointer to the row is cleared.
  for (auto& cell : FCells)
    cell->SetParent(nullptr);
}

TCell& TRow::AppendCell() {
  return InsertCell(nullptr, NewNode<TCell>());
}

TCell& TRow::InsertCell(TCell* before, TNodePtr<TCell> cell) {
  MERIVO_ASSERT(cell && !cell->Parent());
  MERIVO_ASSERT(!before || before->Parent() == this);
  TCell& added = FCells.Insert(before, std::move(cell));
  added.SetParent(this);
  ChangeLength(static_cast<std::ptrdiff_t>(added.Length()));
  CountText(added, 1);
  return added;
}

TTable* TRow::Table() const {
  return static_cast<TTable*>(Parent());
}

TRowWrappers& TRow::EditWrappers() {
  if (!FWrappers)
    FWrappers = std::make_unique<TRowWrappers>();
  return *FWrappers;
}

TNodePtr<TRow> TRow::Clone() const {
  auto copy = NewNode<TRow>();
  copy->FPropsXml = FPropsXml;
  if (FWrappers)
    copy->FWrappers = std::make_unique<TRowWrappers>(*FWrappers);
  for (const auto& cell : FCells)
    copy->InsertCell(nullptr, cell->Clone());
  return copy;
}

TTable::TTable() : TBlock(TNodeKind::Table, 0) {}

TTable::~TTable() {
  for (auto& row : FRows)
    row->SetParent(nullptr);
}

TRow& TTable::AppendRow() {
  return InsertRow(nullptr, NewNode<TRow>());
}

namespace {

const TNode* NextRow(const TNode& node) {
  return static_cast<const TRow&>(node).Next();
}

}  // namespace

std::pair<size_t, size_t> TTable::LocateRow(const TRow& row) const {
  MERIVO_ASSERT(row.Parent() == this);
  return FIndex.Locate(row, FirstRow(), &NextRow);
}

std::pair<const TRow*, size_t> TTable::RowAt(size_t position) const {
  const auto [child, start] = FIndex.ChildAt(position, FirstRow(), &NextRow);
  return {static_cast<const TRow*>(child), start};
}

TRow& TTable::InsertRow(TRow* before, TNodePtr<TRow> row) {
  MERIVO_ASSERT(row && !row->Parent());
  MERIVO_ASSERT(!before || before->Parent() == this);
  // The index is told while the list still has its old order; a null before means the row goes to
  // the end.
  FIndex.OrderChanged(before);
  TRow& added = FRows.Insert(before, std::move(row));
  added.SetParent(this);
  ChangeLength(static_cast<std::ptrdiff_t>(added.Length()));
  CountText(added, 1);
  return added;
}

TNodePtr<TRow> TTable::RemoveRow(TRow& row) {
  MERIVO_ASSERT(row.Parent() == this);
  FIndex.OrderChanged(&row);
  // Counted out before the list lets go of the row: the story has to hear of a node that is about
  // to leave, not of one that has left.
  ChangeLength(-static_cast<std::ptrdiff_t>(row.Length()));
  CountText(row, -1);
  TNodePtr<TRow> removed = FRows.Remove(row);
  row.SetParent(nullptr);
  return removed;
}

TNodePtr<TBlock> TTable::Clone() const {
  auto copy = NewNode<TTable>();
  copy->FPropsXml = FPropsXml;
  copy->FBeforeXml = FBeforeXml;
  copy->FAfterXml = FAfterXml;
  copy->FGridTwips = FGridTwips;
  copy->FGridWithoutWidths = FGridWithoutWidths;
  for (const auto& row : FRows)
    copy->InsertRow(nullptr, row->Clone());
  return copy;
}

}  // namespace merivo::wordproc
