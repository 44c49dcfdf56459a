#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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

enum class TNodeKind : uint8_t { Story, Paragraph, Table, Row, Cell, RowEnd };

// The children of a node in order, linked through the children themselves: each child
// holds the one after it and points back to the one before, so that a child costs no
// list node of its own. The list owns its children; a child removed from it is returned
// detached. T has the fields FNextSibling (std::shared_ptr<T>) and FPrevSibling (T*).
template <class T>
class TChildList {
 public:
  // Iterates over the owning pointers, so that `for (const auto& child : list)` sees a
  // std::shared_ptr<T> as it would in a standard container.
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::shared_ptr<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::shared_ptr<T>*;
    using reference = const std::shared_ptr<T>&;

    TIterator() = default;
    explicit TIterator(const std::shared_ptr<T>* slot) : FSlot(slot) {}
    reference operator*() const { return *FSlot; }
    pointer operator->() const { return FSlot; }
    TIterator& operator++() {
      FSlot = &(*FSlot)->FNextSibling;
      return *this;
    }
    TIterator operator++(int) {
      TIterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const TIterator& other) const { return FSlot->get() == other.FSlot->get(); }

   private:
    const std::shared_ptr<T>* FSlot = &NoChild();
  };

  TChildList() = default;
  TChildList(const TChildList&) = delete;
  TChildList& operator=(const TChildList&) = delete;
  // Releases the children one after the other, so that a long list never recurses.
  ~TChildList() {
    std::shared_ptr<T> child = std::move(FFirst);
    while (child) {
      std::shared_ptr<T> next = std::move(child->FNextSibling);
      child->FPrevSibling = nullptr;
      child = std::move(next);
    }
  }

  TIterator begin() const { return TIterator(&FFirst); }
  TIterator end() const { return TIterator(&NoChild()); }
  bool empty() const { return !FFirst; }
  size_t size() const { return FSize; }
  // Counts the children added and removed, so that lists of them can be cached.
  uint32_t Changes() const { return FChanges; }
  const std::shared_ptr<T>& front() const { return FFirst; }
  const std::shared_ptr<T>& back() const { return FLast ? SlotOf(*FLast) : FFirst; }
  // The pointer owning a child of this list.
  const std::shared_ptr<T>& SlotOf(const T& child) const {
    return child.FPrevSibling ? child.FPrevSibling->FNextSibling : FFirst;
  }

  T* First() const { return FFirst.get(); }
  T* Last() const { return FLast; }

  // Links a detached child in front of `before` (at the end when null).
  T& Insert(T* before, std::shared_ptr<T> child) {
    T& added = *child;
    T* prev = before ? before->FPrevSibling : FLast;
    std::shared_ptr<T>& slot = prev ? prev->FNextSibling : FFirst;
    added.FNextSibling = std::move(slot);
    added.FPrevSibling = prev;
    slot = std::move(child);
    if (before)
      before->FPrevSibling = &added;
    else
      FLast = &added;
    ++FSize;
    ++FChanges;
    return added;
  }

  // Unlinks a child of this list and returns it detached.
  std::shared_ptr<T> Remove(T& child) {
    T* prev = child.FPrevSibling;
    T* next = child.FNextSibling.get();
    std::shared_ptr<T>& slot = prev ? prev->FNextSibling : FFirst;
    std::shared_ptr<T> removed = std::move(slot);
    slot = std::move(child.FNextSibling);
    if (next)
      next->FPrevSibling = prev;
    else
      FLast = prev;
    child.FPrevSibling = nullptr;
    --FSize;
    ++FChanges;
    return removed;
  }

 private:
  static const std::shared_ptr<T>& NoChild() {
    static const std::shared_ptr<T> none;
    return none;
  }
  std::shared_ptr<T> FFirst;
  T* FLast = nullptr;
  uint32_t FSize = 0;
  uint32_t FChanges = 0;
};

// A node of a story's tree. Every node knows its parent and caches the number of
// characters it occupies in the story's character sequence:
//   paragraph: its text and one mark ("\r", or "\x07" for the last paragraph of a cell);
//   cell: its blocks; row: its cells and the row-end mark "\x07"; table: its rows;
//   story: its blocks.
// Nodes are held by std::shared_ptr so that positions and automation objects can keep
// one alive; a node removed from its story is detached (IsAttached is false). A node has
// no virtual functions, and so no pointer to a table of them: what depends on its class
// goes by its kind, and each is made and destroyed as its own class (NewNode).
class TNode {
 public:
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  TNodeKind Kind() const { return FKind; }
  TNode* Parent() const { return FParent; }
  size_t Length() const { return FLength; }

  // The story the node belongs to, or null when it (or an ancestor) has been removed.
  TStory* Story() const;
  // Whether the node is part of a story that is itself part of a document.
  bool IsAttached() const;

  // A pointer sharing the ownership of the node, taken from what owns it: its parent (or,
  // for a story, its document or shape). A node removed from its parent has none: such a
  // node is only ever reached through the pointer it was returned with. Taking it from the
  // owner spares every node a pointer to itself.
  std::shared_ptr<TNode> Shared() const;

 protected:
  TNode(TNodeKind kind, size_t length) : FLength(length), FKind(kind) {}
  ~TNode() = default;

  // Adds delta to the length of this node and of every ancestor.
  void ChangeLength(std::ptrdiff_t delta);
  // A child of this node (and all below it) has joined (sign 1) or is leaving (-1) the
  // story this node is in: its text is counted in or out, and the story's index told.
  void CountText(const TNode& child, int sign) const;
  void SetParent(TNode* parent) { FParent = parent; }
  // Called when the length of a child has changed: the parent's index of its children
  // learns of it.
  void ChildLengthChanged(const TNode& child);

 private:
  friend class TBlockContainer;
  friend class TTable;
  friend class TRow;
  friend class TChildIndex;

  TNode* FParent = nullptr;
  size_t FLength;
  mutable uint32_t FIndex = 0;  // the node's place in its parent's TChildIndex, when known
  TNodeKind FKind;
};

// A block of a story or of a cell: a paragraph or a table.
class TBlock : public TNode {
 public:
  using TList = TChildList<TBlock>;

  TParagraph* AsParagraph();
  const TParagraph* AsParagraph() const;
  TTable* AsTable();
  const TTable* AsTable() const;

  // The container (story or cell) holding the block; null when detached.
  class TBlockContainer* Container() const;
  // The next and previous block of the same container, or null.
  TBlock* Next() const { return FNextSibling.get(); }
  TBlock* Prev() const { return FPrevSibling; }

  // A deep copy, detached.
  std::shared_ptr<TBlock> Clone() const;

 protected:
  using TNode::TNode;
  ~TBlock() = default;

 private:
  friend class TChildList<TBlock>;
  std::shared_ptr<TBlock> FNextSibling;
  TBlock* FPrevSibling = nullptr;
};

// What holds blocks: a story or a table cell. It always ends with a paragraph once
// the document is normalized (TDocument::Normalize).
class TBlockContainer : public TNode {
 public:
  const TBlock::TList& Blocks() const { return FBlocks; }
  TBlock* First() const { return FBlocks.First(); }
  TBlock* Last() const { return FBlocks.Last(); }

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
  uint32_t Version() const { return FBlocks.Changes(); }

  // The start of a block of this container relative to the container's start; the block
  // holding a relative position (null at the end) and its start.
  size_t BlockStart(const TBlock& block) const;
  std::pair<const TBlock*, size_t> BlockAt(size_t position) const;

 protected:
  explicit TBlockContainer(TNodeKind kind) : TNode(kind, 0) {}
  ~TBlockContainer();

 private:
  friend class TNode;
  TBlock::TList FBlocks;
  TChildIndex FIndex;
};

}  // namespace merivo::wordproc
