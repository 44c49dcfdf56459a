/*
 * Exposes tables to automation scripts as a tree of objects: a collection gives tables, a table
 * its rows and columns, a row its cells, a cell its row again. The objects share the application
 * instance and the open document, and mostly hold an owning pointer to a node, which can thus
 * outlive its place in the document; handlers that act on a node therefore check first that it is
 * still attached. Edits go through the table editing functions and then mark the document changed.
 * The functions near the end build these objects for other code and find the tables a span
 * touches.
 */
#include <algorithm>
#include <cmath>

#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/RangeObject.h>
#include <merivo/wordproc/automation/WordObject.h>
#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/edit/TextEdit.h>

namespace merivo::wordproc {

namespace {

constexpr int64_t wdDeleteCellsEntireRow = 2;
constexpr int64_t wdAdjustNone = 0;
// The most columns a table can have.
constexpr int64_t kMaxColumns = 63;

// The 1-based index argument of an Item call, checked against the count.
size_t ItemIndex(const TAutoArgs& args, size_t count) {
  const int64_t index = args.Int(0);
  // Fail must not return, as index 0 would otherwise become a huge size_t below. Valid input runs
  // from 1 to count, so an empty collection refuses every index; in a collection of 3, index 3
  // gives 2.
  if (index < 1 || index > static_cast<int64_t>(count)) {
    args.Fail("the collection has no item " + std::to_string(index));
  }
  return static_cast<size_t>(index - 1);
}

// A node of a table that must still be part of the object's document.
void CheckNode(const TAutoArgs& args, const TNode& node, const TOpenDocument& document,
               const char* what) {
  // A node with no story, with a detached one or with one of another document counts as deleted.
  // Handlers call this before they read the node's parents, siblings or positions, which mean
  // nothing once it is out of the document.
  const TStory* story = node.Story();
  if (!story || !story->IsAttachedStory() || story->Document() != &document.Model()) {
    args.Fail(std::string("the ") + what + " has been deleted");
  }
}

// Takes shared ownership of a node that others already own, from a bare reference, and so relies
// on TNodePtr supporting that.
template <class T>
TNodePtr<T> SharedOf(T& node) {
  return TNodePtr<T>(&node);
}

// Wraps one cell by node, not by position, so it keeps denoting the same cell when cells or rows
// before it come or go.
class TCellObject : public TWordObject {
 public:
  TCellObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
              TNodePtr<TCell> cell)
      : TWordObject(Class(), std::move(instance), std::move(document)), FCell(std::move(cell)) {}

 private:
  // Built once, on the first call, and shared by the instances. It is static since the constructor
  // passes it to the base before the object's own fields exist. Actions such as Select are
  // registered with DefineGet too, and the two numbers agree with the arguments a handler reads:
  // none here, one for Item, three for Add.
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Cell");
      c.DefineGet("Select", 0, 0, Bind(&TCellObject::Select));
      c.DefineGet("Range", 0, 0, Bind(&TCellObject::Range));
      c.DefineGet("Row", 0, 0, Bind(&TCellObject::Row));
      return c;
    }();
    return members;
  }

  OleVariant Range(const TAutoArgs& args) {
    CheckNode(args, *FCell, *FDocument, "cell");
    return NewNodeRange(FInstance, FDocument, *FCell);
  }

  // Defined after TRowObject, because creating one needs the complete type.
  OleVariant Row(const TAutoArgs& args);

  OleVariant Select(const TAutoArgs& args) {
    CheckNode(args, *FCell, *FDocument, "cell");
    FDocument->Select(SharedOf(*FCell->Story()), StartOf(*FCell), EndOf(*FCell));
    return {};
  }

  TNodePtr<TCell> FCell;
};

// Cells of a row (read from the row when called) or of the selection (as they were).
class TCellsObject : public TWordObject {
 public:
  // This form is for a fixed list: FRow stays null, which is how the other methods tell the two
  // forms apart.
  TCellsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               std::vector<TNodePtr<TCell>> cells)
      : TWordObject(Class(), std::move(instance), std::move(document)), FCells(std::move(cells)) {}
  TCellsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TNodePtr<TRow> row)
      : TWordObject(Class(), std::move(instance), std::move(document)), FRow(std::move(row)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Cells");
      c.DefineGet("Count", 0, 0, Bind(&TCellsObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TCellsObject::Item));
      c.DefineGet("Delete", 1, 1, Bind(&TCellsObject::Delete));
      return c;
    }();
    return members;
  }

  size_t Size() const { return FRow ? FRow->Cells().size() : FCells.size(); }

  OleVariant Count(const TAutoArgs&) { return static_cast<int64_t>(Size()); }

  // A row's cells are answered by the same object each time a cell is asked for again.
  OleVariant Item(const TAutoArgs& args) {
    // The walk below has no null test of its own and depends on this check to stay within the row.
    const size_t index = ItemIndex(args, Size());
    if (!FRow)
      return DispatchPtr(std::make_shared<TCellObject>(FInstance, FDocument, FCells[index]));
    TCell* cell = FRow->FirstCell();
    for (size_t i = 0; i < index; ++i)
      cell = cell->Next();
    // Room for every cell of the row at once, as a row's cells are mostly asked for in turn.
    if (index >= FItems.size())
      FItems.resize(std::max(index + 1, Size()));
    TCachedCell& cached = FItems[index];
    // A slot belongs to a position, so the cell now at that position is compared by address. If a
    // cell was put in before it, the slot holds another cell and gets a new object; otherwise the
    // script gets the earlier object back.
    if (cached.Cell != cell) {
      cached.Object = std::make_shared<TCellObject>(FInstance, FDocument, SharedOf(*cell));
      cached.Cell = cell;
    }
    return cached.Object;
  }

  // Deletes the rows of the cells; the insertion point goes to the row that takes the
  // first one's place, or after the table.
  OleVariant Delete(const TAutoArgs& args) {
    // Deleting entire rows is the one mode taken; other values are refused before anything is
    // touched.
    if (args.Int(0) != wdDeleteCellsEntireRow)
      args.Unsupported(0);
    // Guards the front and back calls below, which are undefined on an empty vector.
    if (Size() == 0)
      args.Fail("there are no cells to delete");
    TRow* first = FRow.get();
    TRow* last = FRow.get();
    if (FRow) {
      CheckNode(args, *FRow, *FDocument, "row");
    } else {
      // All cells are checked before the first change, so a stale one leaves the table as it was.
      for (const auto& cell : FCells)
        CheckNode(args, *cell, *FDocument, "cell");
      // Only the end cells choose the rows: with cells from rows 2, 3 and 4 in that order, first
      // is row 2 and last is row 4. The list must therefore be in document order.
      first = FCells.front()->Row();
      last = FCells.back()->Row();
    }
    const TAnchor at = DeleteRows(*first, *last);
    FDocument->Changed();
    FDocument->Collapse(at);
    return {};
  }

  // The object answered for a cell; it keeps the cell alive, so the address compared
  // stays that cell's.
  struct TCachedCell {
    const TCell* Cell = nullptr;
    DispatchPtr Object;
  };

  TNodePtr<TRow> FRow;
  std::vector<TNodePtr<TCell>> FCells;
  std::vector<TCachedCell> FItems;
};

// Wraps one row by node. It hands out a single cells object, kept as long as the row object lives,
// so the cell cache inside it survives repeated Cells calls.
class TRowObject : public TWordObject {
 public:
  TRowObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
             TNodePtr<TRow> row)
      : TWordObject(Class(), std::move(instance), std::move(document)), FRow(std::move(row)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Row");
      c.DefineGet("Cells", 0, 0, Bind(&TRowObject::Cells));
      c.DefineGet("Select", 0, 0, Bind(&TRowObject::Select));
      c.DefineGet("Range", 0, 0, Bind(&TRowObject::Range));
      return c;
    }();
    return members;
  }

  OleVariant Range(const TAutoArgs& args) {
    CheckNode(args, *FRow, *FDocument, "row");
    return NewNodeRange(FInstance, FDocument, *FRow);
  }

  OleVariant Cells(const TAutoArgs& args) {
    CheckNode(args, *FRow, *FDocument, "row");
    if (!FCells)
      FCells = std::make_shared<TCellsObject>(FInstance, FDocument, FRow);
    return FCells;
  }

  OleVariant Select(const TAutoArgs& args) {
    CheckNode(args, *FRow, *FDocument, "row");
    FDocument->Select(SharedOf(*FRow->Story()), StartOf(*FRow), EndOf(*FRow));
    return {};
  }

  TNodePtr<TRow> FRow;
  DispatchPtr FCells;  // the row's cells, read from the row when called
};

OleVariant TCellObject::Row(const TAutoArgs& args) {
  CheckNode(args, *FCell, *FDocument, "cell");
  return DispatchPtr(std::make_shared<TRowObject>(FInstance, FDocument, SharedOf(*FCell->Row())));
}

// The rows of a table, read from it at each call. One remembered row object serves scripts that
// ask for the same index several times running, as when they read a row cell by cell.
class TRowsObject : public TWordObject {
 public:
  TRowsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
              TNodePtr<TTable> table)
      : TWordObject(Class(), std::move(instance), std::move(document)), FTable(std::move(table)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Rows");
      c.DefineGet("Count", 0, 0, Bind(&TRowsObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TRowsObject::Item));
      return c;
    }();
    return members;
  }

  OleVariant Count(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    return static_cast<int64_t>(FTable->Rows().size());
  }

  // Walks from the nearer end of the table, so a row near either end is found at once.
  OleVariant Item(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    const size_t count = FTable->Rows().size();
    const size_t index = ItemIndex(args, count);
    TRow* row = nullptr;
    // With 5 rows, index 2 takes two steps from the first row, while index 3 starts at the last
    // row, position 4, and takes one step back. The index is already in range, so neither walk
    // meets a null.
    if (index <= count / 2) {
      row = FTable->FirstRow();
      for (size_t i = 0; i < index; ++i)
        row = row->Next();
    } else {
      row = FTable->LastRow();
      for (size_t i = count - 1; i > index; --i)
        row = row->Prev();
    }
    // The row asked for last is answered by the same object (which keeps it alive).
    if (row != FLastRow) {
      FLastRowObject = std::make_shared<TRowObject>(FInstance, FDocument, SharedOf(*row));
      FLastRow = row;
    }
    return FLastRowObject;
  }

  TNodePtr<TTable> FTable;
  const TRow* FLastRow = nullptr;
  DispatchPtr FLastRowObject;
};

// A column is held as a table and an index from 0, not as a node, so the object denotes whichever
// column stands at that place when it is called.
class TColumnObject : public TWordObject {
 public:
  TColumnObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                TNodePtr<TTable> table, size_t index)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FTable(std::move(table)),
        FIndex(index) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Column");
      c.DefineGet("SetWidth", 2, 2, Bind(&TColumnObject::SetWidth));
      c.DefineGet("Width", 0, 0, Bind(&TColumnObject::Width));
      return c;
    }();
    return members;
  }

  OleVariant SetWidth(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    const double points = args.Float(0);
    // Written as a negation so that NaN, which fails every such comparison, is refused along with
    // zero and negative widths; infinity passes the first test and needs the second.
    if (!(points > 0) || !std::isfinite(points))
      args.Unsupported(0);
    if (args.Int(1) != wdAdjustNone)
      args.Unsupported(1);
    // The width is stored in twentieths of a point, rounded to the nearest: 72.5 points give 1450,
    // and 10.33 give 206.6, so 207.
    SetColumnWidth(*FTable, FIndex, static_cast<int64_t>(std::llround(points * 20)));
    FDocument->Changed();
    return {};
  }

  OleVariant Width(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    const auto& grid = FTable->GridTwips();
    return FIndex < grid.size() ? static_cast<double>(grid[FIndex]) / 20.0 : 0.0;
  }

  TNodePtr<TTable> FTable;
  size_t FIndex;
};

class TColumnsObject : public TWordObject {
 public:
  TColumnsObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                 TNodePtr<TTable> table)
      : TWordObject(Class(), std::move(instance), std::move(document)), FTable(std::move(table)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Columns");
      c.DefineGet("Count", 0, 0, Bind(&TColumnsObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TColumnsObject::Item));
      c.DefineGet("Width", 0, 0, Bind(&TColumnsObject::Width));
      return c;
    }();
    return members;
  }

  OleVariant Count(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    return static_cast<int64_t>(ColumnCount(*FTable));
  }

  OleVariant Item(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    const size_t index = ItemIndex(args, ColumnCount(*FTable));
    return DispatchPtr(std::make_shared<TColumnObject>(FInstance, FDocument, FTable, index));
  }

  // The common width of the columns in points; wdUndefined when they differ.
  OleVariant Width(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    const auto& grid = FTable->GridTwips();
    // A table without a grid also reports an undefined width; the test must come before front,
    // which is undefined on an empty vector.
    if (grid.empty())
      return kUndefined;
    for (int64_t width : grid) {
      if (width != grid.front())
        return kUndefined;
    }
    return static_cast<double>(grid.front()) / 20.0;
  }

  TNodePtr<TTable> FTable;
};

class TTableObject : public TWordObject {
 public:
  TTableObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
               TNodePtr<TTable> table)
      : TWordObject(Class(), std::move(instance), std::move(document)), FTable(std::move(table)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Table");
      c.DefineGet("Columns", 0, 0, Bind(&TTableObject::Columns));
      c.DefineGet("Rows", 0, 0, Bind(&TTableObject::Rows));
      c.DefineGet("Select", 0, 0, Bind(&TTableObject::Select));
      c.DefineGet("Range", 0, 0, Bind(&TTableObject::Range));
      return c;
    }();
    return members;
  }

  OleVariant Range(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    return NewNodeRange(FInstance, FDocument, *FTable);
  }

  // The table's columns and rows, the same objects every time (they read the table when
  // called).
  OleVariant Columns(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    if (!FColumns)
      FColumns = std::make_shared<TColumnsObject>(FInstance, FDocument, FTable);
    return FColumns;
  }

  OleVariant Rows(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    // Keeping one rows object also saves work, as the row it remembers would be lost if each call
    // made a new one.
    if (!FRows)
      FRows = std::make_shared<TRowsObject>(FInstance, FDocument, FTable);
    return FRows;
  }

  OleVariant Select(const TAutoArgs& args) {
    CheckNode(args, *FTable, *FDocument, "table");
    FDocument->Select(SharedOf(*FTable->Story()), StartOf(*FTable), EndOf(*FTable));
    return {};
  }

  TNodePtr<TTable> FTable;
  DispatchPtr FColumns;
  DispatchPtr FRows;
};

// The top-level tables of a story; the main story's come from the document's cache.
std::vector<TTable*> TopLevelTables(const TStory& story) {
  std::vector<TTable*> tables;
  // Looks at the story's own blocks alone, so a table nested in a cell is not listed.
  for (const auto& block : story.Blocks()) {
    if (TTable* table = block->AsTable())
      tables.push_back(table);
  }
  return tables;
}

// Works in one of three modes: a fixed list of tables when FFixed is set, the main story when
// FStory is null, otherwise another story. The flag is needed because an empty fixed list would
// otherwise look like the main story.
class TTablesObject : public TWordObject {
 public:
  TTablesObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                TNodePtr<TStory> story)
      : TWordObject(Class(), std::move(instance), std::move(document)), FStory(std::move(story)) {}
  TTablesObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                std::vector<TNodePtr<TTable>> tables)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FFixed(true),
        FTables(std::move(tables)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("Tables");
      c.DefineGet("Count", 0, 0, Bind(&TTablesObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TTablesObject::Item));
      c.DefineGet("Add", 3, 3, Bind(&TTablesObject::Add));
      return c;
    }();
    return members;
  }

  // The tables now: the main story's from the document, another story's read anew.
  std::vector<TTable*> Current() const {
    if (FFixed) {
      std::vector<TTable*> tables;
      for (const auto& table : FTables)
        tables.push_back(table.get());
      return tables;
    }
    // FStory must be set here; Count and Item deal with the main story before they call this.
    return TopLevelTables(*FStory);
  }

  OleVariant Count(const TAutoArgs&) {
    if (!FFixed && !FStory)
      return static_cast<int64_t>(FDocument->Tables().size());
    return static_cast<int64_t>(Current().size());
  }

  OleVariant Item(const TAutoArgs& args) {
    if (!FFixed && !FStory) {
      const auto& tables = FDocument->Tables();
      TTable* table = tables[ItemIndex(args, tables.size())];
      return NewTableObject(FInstance, FDocument, SharedOf(*table));
    }
    const std::vector<TTable*> tables = Current();
    TTable* table = tables[ItemIndex(args, tables.size())];
    // A table of a fixed list may have been removed since the list was made, and a story may
    // itself have left the document.
    CheckNode(args, *table, *FDocument, "table");
    return NewTableObject(FInstance, FDocument, SharedOf(*table));
  }

  // A table of rows x columns at the range (its text is replaced); the insertion point
  // goes into its first cell.
  OleVariant Add(const TAutoArgs& args) {
    auto* range = dynamic_cast<TRangeObject*>(args.Obj(0).get());
    // A null argument or an object of another kind comes out of the cast as null. The range must
    // also share this very open document, since the table is put in at the range's own anchors.
    if (!range || range->Document() != FDocument) {
      args.Fail("argument 1 is not a range of this document");
    }
    const int64_t rows = args.Int(1);
    const int64_t columns = args.Int(2);
    // Both sizes are checked before any text is deleted, so a refused call changes nothing.
    if (rows < 1)
      args.Unsupported(1);
    if (columns < 1 || columns > kMaxColumns)
      args.Unsupported(2);
    const TRangeObject::TSpan span = range->Span("Add");
    // The ends are compared after Normalized, since one position can be written as different
    // anchors. A collapsed range has no text to delete, so its start is used as it stands;
    // otherwise the table goes where the deletion leaves off.
    const bool collapsed = Normalized(span.Start) == Normalized(span.End);
    const TAnchor at = collapsed ? span.Start : DeleteSpan(span.Start, span.End);
    TTable& table = AddTable(at, static_cast<size_t>(rows), static_cast<size_t>(columns));
    FDocument->Changed();
    FDocument->Select(span.Story, StartOf(table), StartOf(table));
    return NewTableObject(FInstance, FDocument, SharedOf(table));
  }

  bool FFixed = false;
  TNodePtr<TStory> FStory;  // null: the main story
  std::vector<TNodePtr<TTable>> FTables;
};

}  // namespace

// A main story given explicitly is turned into null, so that it is served from the document's own
// list of tables and not by a fresh scan of the blocks.
DispatchPtr NewTablesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document, TNodePtr<TStory> story) {
  if (story && story.get() == &document->Model().Main())
    story = nullptr;
  return std::make_shared<TTablesObject>(std::move(instance), std::move(document),
                                         std::move(story));
}

DispatchPtr NewTablesObject(std::shared_ptr<TWordInstance> instance,
                            std::shared_ptr<TOpenDocument> document,
                            std::vector<TNodePtr<TTable>> tables) {
  return std::make_shared<TTablesObject>(std::move(instance), std::move(document),
                                         std::move(tables));
}

namespace {

// The innermost table that holds both anchors, or null.
TTable* TableHolding(const TAnchor& start, const TAnchor& end) {
  // Climbs from the start, so the first table that also holds the end is the innermost. When the
  // start is in a nested table and the end in a cell of the table around it, the nested one fails
  // the inner search and the outer one is returned.
  for (TNode* node = start.Leaf->Parent(); node; node = node->Parent()) {
    if (node->Kind() != TNodeKind::Table)
      continue;
    for (const TNode* other = end.Leaf.get(); other; other = other->Parent()) {
      if (other == node)
        return static_cast<TTable*>(node);
    }
  }
  return nullptr;
}

}  // namespace

std::vector<TNodePtr<TTable>> TablesTouched(const TAnchor& start, const TAnchor& end) {
  std::vector<TNodePtr<TTable>> tables;
  const TStory* story = start.Leaf ? start.Leaf->Story() : nullptr;
  // An anchor without a leaf, or a start outside any story, touches nothing; TableHolding reads
  // the start's leaf unchecked and needs this test before it.
  if (!story || !end.Leaf)
    return tables;
  // A span inside one table, nested ones too: that table, as Word gives it.
  if (TTable* table = TableHolding(start, end)) {
    tables.push_back(SharedOf(*table));
    return tables;
  }
  // The blocks from the one holding the start to the one holding the last character (a
  // collapsed span touches the block it stands in).
  const TAnchor first = Normalized(start);
  TBlock* block = TopLevelBlock(*first.Leaf);
  const TBlock* last = TopLevelBlock(*end.Leaf);
  // An end at position 0 takes in nothing of its block: a span from a paragraph to the very start
  // of a later table leaves that table out. When both ends share a block there is no stepping
  // back, as last would then lie before block and the loop would run on to the end of the story.
  if (last != block && PositionWithin(*last, end) == 0)
    last = last->Prev();
  for (; block; block = block->Next()) {
    if (TTable* table = block->AsTable())
      tables.push_back(SharedOf(*table));
    if (block == last)
      break;
  }
  return tables;
}

DispatchPtr NewTableObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document, TNodePtr<TTable> table) {
  return std::make_shared<TTableObject>(std::move(instance), std::move(document), std::move(table));
}

DispatchPtr NewCellsObject(std::shared_ptr<TWordInstance> instance,
                           std::shared_ptr<TOpenDocument> document,
                           std::vector<TNodePtr<TCell>> cells) {
  return std::make_shared<TCellsObject>(std::move(instance), std::move(document), std::move(cells));
}

}  // namespace merivo::wordproc
