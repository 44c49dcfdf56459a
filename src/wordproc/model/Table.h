#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <merivo/wordproc/model/CellProps.h>
#include <merivo/wordproc/model/Node.h>
#include <merivo/wordproc/model/SharedXml.h>

namespace merivo::wordproc {

class TRow;
class TCell;

// The row-end mark "\x07" of a row: a position of its own in the story.
class TRowEnd : public TNode {
 public:
  TRowEnd() : TNode(TNodeKind::RowEnd, 1) {}
  TRow* Row() const;

 private:
  friend class TRow;
};

// A table cell: blocks (paragraphs and nested tables), ending with a paragraph.
class TCell : public TBlockContainer {
 public:
  using TList = TChildList<TCell>;

  TCell() : TBlockContainer(TNodeKind::Cell) {}

  // The w:tcPr element (empty when none).
  const std::string& PropsXml() const { return FProps.Get().PropsXml; }
  const TSharedXml& SharedPropsXml() const { return FProps.Get().PropsXml; }
  void SetPropsXml(TSharedXml xml) {
    FProps = TShared<TCellProps>({std::move(xml), Merge(), WidthTwips()});
  }

  const TCellMerge& Merge() const { return FProps.Get().Merge; }
  void SetMerge(TCellMerge merge) {
    FProps = TShared<TCellProps>({SharedPropsXml(), merge, WidthTwips()});
  }

  // The cell width in twips once this layer has set it (SetWidth of a column); the writer
  // then writes w:tcW as that many dxa in place of the one in PropsXml. Empty: as read.
  std::optional<int64_t> WidthTwips() const { return FProps.Get().WidthTwips; }
  void SetWidthTwips(std::optional<int64_t> twips) {
    FProps = TShared<TCellProps>({SharedPropsXml(), Merge(), twips});
  }
  // Takes the properties, merge and width of another cell.
  void CopyPropsOf(const TCell& source) { FProps = source.FProps; }

  TRow* Row() const;
  TCell* Next() const { return FNextSibling.get(); }
  TCell* Prev() const { return TList::PrevOf(*this); }

  // A deep copy, detached.
  TNodePtr<TCell> Clone() const;

 private:
  friend TList;
  TShared<TCellProps> FProps;
  TNodePtr<TCell> FNextSibling;
  TCell* FPrevSibling = nullptr;
};

// Content controls and custom XML elements around rows, or around cells of a row (w:sdt
// and w:customXml inside w:tbl and w:tr), as the file had them: the start tags with the
// properties, and the end tags. Kept with the rows and cells where they begin and end.
struct TRowWrappers {
  std::string Before;  // written in front of the row
  std::string After;   // written after it
  // By cell index: written in front of the cell, and after it.
  std::vector<std::string> CellsBefore;
  std::vector<std::string> CellsAfter;

  bool operator==(const TRowWrappers&) const = default;
};

// A table row: its cells, then its row-end mark.
class TRow : public TNode {
 public:
  // A table's rows are counted: their number is read in loops.
  using TList = TChildList<TRow, true>;

  TRow();
  ~TRow();

  // The w:trPr element (empty when none); also any w:tblPrEx of the row, kept verbatim.
  const std::string& PropsXml() const { return FPropsXml; }
  const TSharedXml& SharedPropsXml() const { return FPropsXml; }
  void SetPropsXml(TSharedXml xml) { FPropsXml = std::move(xml); }

  const TCell::TList& Cells() const { return FCells; }
  TCell* FirstCell() const { return FCells.First(); }
  TCell* LastCell() const { return FCells.Last(); }
  // Construction: appends a new cell holding no blocks yet.
  TCell& AppendCell();
  // Inserts a detached cell before `before` (at the end when null).
  TCell& InsertCell(TCell* before, TNodePtr<TCell> cell);

  // What wraps the row or its cells; null when nothing does.
  const TRowWrappers* Wrappers() const { return FWrappers.get(); }
  TRowWrappers& EditWrappers();

  // The row-end mark, part of the row: a pointer to it shares the row's ownership.
  TRowEnd& End() const { return FEnd; }

  TTable* Table() const;
  TRow* Next() const { return FNextSibling.get(); }
  TRow* Prev() const { return TList::PrevOf(*this); }

  // A deep copy, detached.
  TNodePtr<TRow> Clone() const;

 private:
  friend TList;
  TSharedXml FPropsXml;
  TCell::TList FCells;
  std::unique_ptr<TRowWrappers> FWrappers;
  mutable TRowEnd FEnd;
  TNodePtr<TRow> FNextSibling;
  TRow* FPrevSibling = nullptr;
};

// A table's rows and cells are most of a large document: their sizes are kept in view.
static_assert(sizeof(TCell) == 64);
static_assert(sizeof(TRow) == 88);

// A table: its properties, its grid and its rows.
class TTable : public TBlock {
 public:
  TTable();
  ~TTable();

  // The w:tblPr element (empty when none).
  const std::string& PropsXml() const { return FPropsXml; }
  const TSharedXml& SharedPropsXml() const { return FPropsXml; }
  void SetPropsXml(TSharedXml xml) { FPropsXml = std::move(xml); }

  // What the file holds around the table that the model does not: written in front of it,
  // the starts of the content controls and custom XML elements that begin with it and
  // elements that stood before it (an imported chunk); written after it, their ends and what
  // stood after it. Empty for a table made here.
  const std::string& BeforeXml() const { return FBeforeXml; }
  const std::string& AfterXml() const { return FAfterXml; }
  void SetBeforeXml(TSharedXml xml) { FBeforeXml = std::move(xml); }
  void SetAfterXml(TSharedXml xml) { FAfterXml = std::move(xml); }

  // The widths of the grid columns (w:tblGrid/w:gridCol) in twips; the writer writes
  // w:tblGrid from it.
  const std::vector<int64_t>& GridTwips() const { return FGridTwips; }
  void SetGridTwips(std::vector<int64_t> twips) { FGridTwips = std::move(twips); }

  // A grid without widths: one worked out from the cells when written (for tables made
  // without one), or, as read from a file, an empty w:tblGrid or none, written back so.
  enum class TGridWithoutWidths : uint8_t { WorkedOut, Empty, Absent };
  TGridWithoutWidths GridWithoutWidths() const { return FGridWithoutWidths; }
  void SetGridWithoutWidths(TGridWithoutWidths grid) { FGridWithoutWidths = grid; }

  const TRow::TList& Rows() const { return FRows; }
  TRow* FirstRow() const { return FRows.First(); }
  TRow* LastRow() const { return FRows.Last(); }
  // Construction: appends a new row holding no cells yet.
  TRow& AppendRow();
  // Inserts a detached row before `before` (at the end when null); removes a row.
  TRow& InsertRow(TRow* before, TNodePtr<TRow> row);
  TNodePtr<TRow> RemoveRow(TRow& row);

  // The 0-based index of a row of this table and its start relative to the table's start;
  // the row holding a relative position (null at the end) and its start.
  std::pair<size_t, size_t> LocateRow(const TRow& row) const;
  std::pair<const TRow*, size_t> RowAt(size_t position) const;

  TNodePtr<TBlock> Clone() const;

 private:
  friend class TNode;
  TSharedXml FPropsXml;
  TSharedXml FBeforeXml;
  TSharedXml FAfterXml;
  std::vector<int64_t> FGridTwips;
  TGridWithoutWidths FGridWithoutWidths = TGridWithoutWidths::WorkedOut;
  TRow::TList FRows;
  TChildIndex FIndex;
};

}  // namespace merivo::wordproc
