#pragma once

#include <cstddef>
#include <memory>

#include <merivo/wordproc/model/Node.h>

namespace merivo::wordproc {

class TBlock;
class TCell;
class TParagraph;
class TStory;

// A position in a story, anchored to a leaf of the tree: a paragraph (offsets 0 to its
// text length are in front of a character, the text length is in front of its mark, its
// length is right after the mark) or a row end (0: in front of the mark, 1: after it).
// Absolute positions are computed only when asked for.
struct TAnchor {
  TNodePtr<TNode> Leaf;
  size_t Offset = 0;

  bool operator==(const TAnchor&) const = default;
  TParagraph* Paragraph() const;
};

// The first leaf of a node (itself for a leaf) and the leaf after a leaf in its story
// (null at the story's end); the last leaf and the leaf before.
TNode* FirstLeaf(const TNode& node);
TNode* LastLeaf(const TNode& node);
TNode* NextLeaf(const TNode& leaf);
TNode* PrevLeaf(const TNode& leaf);

// The position at the start of a node, and right after its last character.
TAnchor StartOf(const TNode& node);
TAnchor EndOf(const TNode& node);

// The same position with an offset at a leaf's end moved to the start of the next leaf,
// where there is one.
TAnchor Normalized(const TAnchor& anchor);

// The absolute position of an anchor in its story, and relative to an ancestor's start.
size_t AbsolutePosition(const TAnchor& anchor);
size_t PositionWithin(const TNode& ancestor, const TAnchor& anchor);
// The anchor at a position relative to a node's start (clamped to its length).
TAnchor AnchorWithin(const TNode& node, size_t position);

// The block of the story (a child of the story itself) that holds a leaf.
TBlock* TopLevelBlock(const TNode& leaf);

// The innermost cell holding a leaf, or null outside tables.
TCell* CellOf(const TNode& leaf);

}  // namespace merivo::wordproc
