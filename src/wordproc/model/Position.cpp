/*
 * Walks the leaves of the node tree (paragraphs and row ends) in document order, and turns anchors
 * into numbers and back. The sibling and child helpers give the kinds of node one way of moving,
 * with a row's end mark as the child after its last cell. Leaf walks climb through Parent() until
 * there is a sibling, then go down to its nearest leaf. Positions are summed while climbing, by
 * PrecedingLength, and resolved while going down, by ChildHolding, so the two must agree on the
 * order and lengths of children.
 */
#include <merivo/wordproc/model/Position.h>

#include <merivo/framework/Assert.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Story.h>
#include <merivo/wordproc/model/Table.h>

namespace merivo::wordproc {

namespace {

bool IsLeaf(const TNode& node) {
  return node.Kind() == TNodeKind::Paragraph || node.Kind() == TNodeKind::RowEnd;
}

// The next sibling of a non-leaf-child node within its parent, or null.
const TNode* NextSibling(const TNode& node) {
  switch (node.Kind()) {
    case TNodeKind::Paragraph:
    case TNodeKind::Table:
      return static_cast<const TBlock&>(node).Next();
    case TNodeKind::Cell: {
      const TCell& cell = static_cast<const TCell&>(node);
      if (TCell* next = cell.Next())
        return next;
      // The end mark is not among the cells, so the last cell leads to it here; a cell outside a
      // row has nothing after it.
      return cell.Row() ? &cell.Row()->End() : nullptr;
    }
    case TNodeKind::Row:
      return static_cast<const TRow&>(node).Next();
    case TNodeKind::RowEnd:
    case TNodeKind::Story:
      return nullptr;
  }
  return nullptr;
}

const TNode* PrevSibling(const TNode& node) {
  switch (node.Kind()) {
    case TNodeKind::Paragraph:
    case TNodeKind::Table:
      return static_cast<const TBlock&>(node).Prev();
    case TNodeKind::Cell:
      return static_cast<const TCell&>(node).Prev();
    case TNodeKind::RowEnd: {
      const TRow* row = static_cast<const TRowEnd&>(node).Row();
      return row ? row->LastCell() : nullptr;
    }
    case TNodeKind::Row:
      return static_cast<const TRow&>(node).Prev();
    case TNodeKind::Story:
      return nullptr;
  }
  return nullptr;
}

const TNode* FirstChild(const TNode& node) {
  switch (node.Kind()) {
    case TNodeKind::Story:
    case TNodeKind::Cell:
      return static_cast<const TBlockContainer&>(node).First();
    case TNodeKind::Table:
      return static_cast<const TTable&>(node).FirstRow();
    case TNodeKind::Row: {
      const TRow& row = static_cast<const TRow&>(node);
      // A row without cells starts at its end mark, so a row has a first child even then.
      return row.FirstCell() ? static_cast<const TNode*>(row.FirstCell()) : &row.End();
    }
    default:
      return nullptr;
  }
}

const TNode* LastChild(const TNode& node) {
  switch (node.Kind()) {
    case TNodeKind::Story:
    case TNodeKind::Cell:
      return static_cast<const TBlockContainer&>(node).Last();
    case TNodeKind::Table:
      return static_cast<const TTable&>(node).LastRow();
    case TNodeKind::Row:
      return &static_cast<const TRow&>(node).End();
    default:
      return nullptr;
  }
}

// Sum of the lengths of the siblings before a node.
size_t PrecedingLength(const TNode& node) {
  const TNode* parent = node.Parent();
  if (!parent)
    return 0;
  switch (node.Kind()) {
    case TNodeKind::Paragraph:
    case TNodeKind::Table:
      return static_cast<const TBlockContainer&>(*parent).BlockStart(
          static_cast<const TBlock&>(node));
    case TNodeKind::Row:
      return static_cast<const TTable&>(*parent).LocateRow(static_cast<const TRow&>(node)).second;
    case TNodeKind::RowEnd:
      // The end mark is the last character of its row: in a row of length 8 it starts at 7.
      return parent->Length() - 1;
    default: {
      size_t sum = 0;
      for (const TNode* prev = PrevSibling(node); prev; prev = PrevSibling(*prev))
        sum += prev->Length();
      return sum;
    }
  }
}

// The child of a node holding a position relative to the node's start, and its start.
std::pair<const TNode*, size_t> ChildHolding(const TNode& node, size_t position) {
  switch (node.Kind()) {
    case TNodeKind::Story:
    case TNodeKind::Cell:
      return static_cast<const TBlockContainer&>(node).BlockAt(position);
    case TNodeKind::Table:
      return static_cast<const TTable&>(node).RowAt(position);
    default: {
      size_t start = 0;
      for (const TNode* child = FirstChild(node); child; child = NextSibling(*child)) {
        // A position on a boundary belongs to the child that starts there: with cells of lengths 3
        // and 5, position 3 gives the second cell and start 3.
        if (position < start + child->Length())
          return {child, start};
        start += child->Length();
      }
      return {nullptr, 0};
    }
  }
}

}  // namespace

TParagraph* TAnchor::Paragraph() const {
  return Leaf && Leaf->Kind() == TNodeKind::Paragraph ? static_cast<TParagraph*>(Leaf.get())
                                                      : nullptr;
}

TNode* FirstLeaf(const TNode& node) {
  const TNode* current = &node;
  while (!IsLeaf(*current)) {
    const TNode* child = FirstChild(*current);
    if (!child)
      return nullptr;
    current = child;
  }
  return const_cast<TNode*>(current);
}

TNode* LastLeaf(const TNode& node) {
  const TNode* current = &node;
  while (!IsLeaf(*current)) {
    const TNode* child = LastChild(*current);
    if (!child)
      return nullptr;
    current = child;
  }
  return const_cast<TNode*>(current);
}

// From the last paragraph of a cell the climb finds the next cell or the row's end mark; from the
// end mark it goes on to the next row, or after the last row to the block behind the table.
// Stopping at the story keeps the walk from leaving it.
TNode* NextLeaf(const TNode& leaf) {
  for (const TNode* node = &leaf; node && node->Kind() != TNodeKind::Story; node = node->Parent()) {
    if (const TNode* next = NextSibling(*node))
      return FirstLeaf(*next);
  }
  return nullptr;
}

TNode* PrevLeaf(const TNode& leaf) {
  for (const TNode* node = &leaf; node && node->Kind() != TNodeKind::Story; node = node->Parent()) {
    if (const TNode* prev = PrevSibling(*node))
      return LastLeaf(*prev);
  }
  return nullptr;
}

TAnchor StartOf(const TNode& node) {
  TNode* leaf = FirstLeaf(node);
  return TAnchor{leaf ? leaf->Shared() : nullptr, 0};
}

TAnchor EndOf(const TNode& node) {
  TNode* leaf = LastLeaf(node);
  return TAnchor{leaf ? leaf->Shared() : nullptr, leaf ? leaf->Length() : 0};
}

TAnchor Normalized(const TAnchor& anchor) {
  TAnchor result = anchor;
  // With a paragraph of length 3, offset 3 becomes offset 0 of the next leaf, while offset 2, in
  // front of the mark, stays. At the story's last leaf the offset is kept.
  while (result.Leaf && result.Offset >= result.Leaf->Length()) {
    TNode* next = NextLeaf(*result.Leaf);
    if (!next)
      break;
    result = TAnchor{next->Shared(), 0};
  }
  return result;
}

size_t PositionWithin(const TNode& ancestor, const TAnchor& anchor) {
  MERIVO_ASSERT(!anchor.Leaf || anchor.Offset <= anchor.Leaf->Length());
  size_t position = anchor.Offset;
  // Stopping at the ancestor leaves out what precedes it. Offset 2 in a cell's second paragraph,
  // after one of length 4, gives 6 within the cell.
  for (const TNode* node = anchor.Leaf.get(); node && node != &ancestor; node = node->Parent()) {
    position += PrecedingLength(*node);
  }
  return position;
}

size_t AbsolutePosition(const TAnchor& anchor) {
  MERIVO_ASSERT(!anchor.Leaf || anchor.Offset <= anchor.Leaf->Length());
  size_t position = anchor.Offset;
  for (const TNode* node = anchor.Leaf.get(); node; node = node->Parent()) {
    position += PrecedingLength(*node);
  }
  return position;
}

TAnchor AnchorWithin(const TNode& node, size_t position) {
  // Past this check the position lies inside the node, so the way down looks for a child that
  // holds it. Position 6 over paragraphs of lengths 4 and 5 gives the second one at offset 2;
  // position 9 is the end.
  if (position >= node.Length())
    return EndOf(node);
  const TNode* current = &node;
  while (!IsLeaf(*current)) {
    const auto [child, start] = ChildHolding(*current, position);
    if (!child)
      return EndOf(node);
    position -= start;
    current = child;
  }
  return TAnchor{current->Shared(), position};
}

TBlock* TopLevelBlock(const TNode& leaf) {
  const TNode* node = &leaf;
  while (node->Parent() && node->Parent()->Kind() != TNodeKind::Story)
    node = node->Parent();
  // The cast is unchecked: it needs a leaf that stands under a story, where the node reached is a
  // block.
  return static_cast<TBlock*>(const_cast<TNode*>(node));
}

TCell* CellOf(const TNode& leaf) {
  for (TNode* node = leaf.Parent(); node; node = node->Parent()) {
    if (node->Kind() == TNodeKind::Cell)
      return static_cast<TCell*>(node);
    // A row is met before a cell only when starting from its end mark, which is counted to the
    // row's last cell.
    if (node->Kind() == TNodeKind::Row)
      return static_cast<TRow*>(node)->LastCell();
  }
  return nullptr;
}

}  // namespace merivo::wordproc
