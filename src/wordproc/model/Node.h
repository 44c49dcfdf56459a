#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace merivo::wordproc {

class TStory;
class TParagraph;
class TTable;
class TNode;

// Where the children of a node stand: their order and the sum of the lengths before each,
// known for a prefix of the children and extended on demand. Edits shorten the known
// prefix, so positions read while working through a long story or a large table from top
// to bottom cost little. Parents with few children walk them instead (Few).
class TChildIndex {
 public:
  using TNext = const TNode* (*)(const TNode&);
  static constexpr size_t kFew = 8;

  // The 0-based index of a child and the sum of the lengths of the children before it.
  std::pair<size_t, size_t> Locate(const TNode& child, const TNode* first, TNext next) const;
  // The child holding a position (relative to the parent's start) and that child's start;
  // null when the position is at or past the end.
  std::pair<const TNode*, size_t> ChildAt(size_t position, const TNode* first, TNext next) const;
  // The same by walking the children from the first.
  static std::pair<size_t, size_t> Walk(const TNode& child, const TNode* first, TNext next);
  static std::pair<const TNode*, size_t> WalkTo(size_t position, const TNode* first, TNext next);

  // A child's length changed: the starts after it are no longer known.
  void LengthChanged(const TNode& child);
  // A child is about to be inserted in front of `before` (null: at the end), or `before`
  // is about to be removed.
  void OrderChanged(const TNode* before);

 private:
  struct TData {
    std::vector<const TNode*> Order;
    std::vector<size_t> Starts;
    size_t StartsKnown = 0;
  };
  bool Known(const TNode& child) const;
  void ExtendOrder(const TNode* upTo, const TNode* first, TNext next) const;
  void ExtendStarts(size_t upTo) const;

  mutable std::unique_ptr<TData> FData;
};

enum class TNodeKind { Story, Paragraph, Table, Row, Cell, RowEnd };

// A node of a story's tree. Every node knows its parent and caches the number of
// characters it occupies in the story's character sequence:
//   paragraph: its text and one mark ("\r", or "\x07" for the last paragraph of a cell);
//   cell: its blocks; row: its cells and the row-end mark "\x07"; table: its rows;
//   story: its blocks.
// Nodes are held by std::shared_ptr so that positions and automation objects can keep
// one alive; a node removed from its story is detached (IsAttached is false).
class TNode : public std::enable_shared_from_this<TNode> {
 public:
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;
  virtual ~TNode() = default;

  TNodeKind Kind() const { return FKind; }
  TNode* Parent() const { return FParent; }
  size_t Length() const { return FLength; }

  // The story the node belongs to, or null when it (or an ancestor) has been removed.
  TStory* Story() const;
  // Whether the node is part of a story that is itself part of a document.
  bool IsAttached() const;

 protected:
  TNode(TNodeKind kind, size_t length) : FKind(kind), FLength(length) {}

  // Adds delta to the length of this node and of every ancestor.
  void ChangeLength(std::ptrdiff_t delta);
  void SetParent(TNode* parent) { FParent = parent; }
  // Called when the length of a child has changed.
  virtual void ChildLengthChanged(const TNode&) {}

 private:
  friend class TBlockContainer;
  friend class TTable;
  friend class TRow;
  friend class TChildIndex;

  TNodeKind FKind;
  TNode* FParent = nullptr;
  size_t FLength;
  mutable size_t FIndex = 0;  // the node's place in its parent's TChildIndex, when known
};

// A block of a story or of a cell: a paragraph or a table.
class TBlock : public TNode {
 public:
  using TList = std::list<std::shared_ptr<TBlock>>;

  TParagraph* AsParagraph();
  const TParagraph* AsParagraph() const;
  TTable* AsTable();
  const TTable* AsTable() const;

  // The container (story or cell) holding the block; null when detached.
  class TBlockContainer* Container() const;
  // The next and previous block of the same container, or null.
  TBlock* Next() const;
  TBlock* Prev() const;

  // A deep copy, detached.
  virtual std::shared_ptr<TBlock> Clone() const = 0;

 protected:
  using TNode::TNode;

 private:
  friend class TBlockContainer;
  TList::iterator FSelf;
};

// What holds blocks: a story or a table cell. It always ends with a paragraph once
// the document is normalized (TDocument::Normalize).
class TBlockContainer : public TNode {
 public:
  const TBlock::TList& Blocks() const { return FBlocks; }
  TBlock* First() const { return FBlocks.empty() ? nullptr : FBlocks.front().get(); }
  TBlock* Last() const { return FBlocks.empty() ? nullptr : FBlocks.back().get(); }

  // Construction: appends a new, empty paragraph or table and returns it.
  TParagraph& AppendParagraph();
  TTable& AppendTable();

  // Inserts a detached block before `before` (at the end when null) and returns it.
  TBlock& Insert(TBlock* before, std::shared_ptr<TBlock> block);
  // Removes a block of this container; it is returned detached.
  std::shared_ptr<TBlock> Remove(TBlock& block);

  // Appends an empty paragraph when the container is empty or ends with a table.
  void EnsureTrailingParagraph();

  // Counts the blocks added and removed, so that lists of them can be cached.
  uint64_t Version() const { return FVersion; }

  // The start of a block of this container relative to the container's start; the block
  // holding a relative position (null at the end) and its start.
  size_t BlockStart(const TBlock& block) const;
  std::pair<const TBlock*, size_t> BlockAt(size_t position) const;

 protected:
  explicit TBlockContainer(TNodeKind kind) : TNode(kind, 0) {}
  ~TBlockContainer() override;
  void ChildLengthChanged(const TNode& child) override { FIndex.LengthChanged(child); }

 private:
  TBlock::TList FBlocks;
  uint64_t FVersion = 0;
  TChildIndex FIndex;
};

}  // namespace merivo::wordproc
