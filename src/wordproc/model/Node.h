#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include <merivo/framework/Assert.h>
#include <merivo/wordproc/model/NodePtr.h>

namespace merivo::wordproc {

class TStory;
class TParagraph;
class TTable;
class TNode;

// Where the children of a node stand: their order and the sum of the lengths before each,
// known for a prefix of the children and extended on demand. Edits shorten the known
// prefix, so positions read while working through a long story or a large table from top
// to bottom cost little. A child among the first few is found by walking; the index is
// made only once a walk would go past them, so that parents with few children need none.
class TChildIndex {
 public:
  using TNext = const TNode* (*)(const TNode&);
  static constexpr size_t kFew = 8;

  // The 0-based index of a child and the sum of the lengths of the children before it.
  std::pair<size_t, size_t> Locate(const TNode& child, const TNode* first, TNext next) const;
  // The child holding a position (relative to the parent's start) and that child's start;
  // null when the position is at or past the end.
  std::pair<const TNode*, size_t> ChildAt(size_t position, const TNode* first, TNext next) const;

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

// The children of a node in order, linked through the children themselves: the list holds
// the first child, each child holds the one after it and points back to the one before,
// the first back to the last, so that a child costs no list node of its own and the list
// one pointer. The list owns its children; a child removed from it is returned detached.
// T has the fields FNextSibling (TNodePtr<T>) and FPrevSibling (T*). A counted list knows
// its size at once; the others walk for it.
template <class T, bool kCounted = false>
class TChildList {
 public:
  // Iterates over the owning pointers, so that `for (const auto& child : list)` sees a
  // TNodePtr<T> as it would a std::shared_ptr<T> in a standard container.
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TNodePtr<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = const TNodePtr<T>*;
    using reference = const TNodePtr<T>&;

    TIterator() = default;
    explicit TIterator(const TNodePtr<T>* slot) : FSlot(slot) {}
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
    const TNodePtr<T>* FSlot = &NoChild();
  };

  TChildList() = default;
  TChildList(const TChildList&) = delete;
  TChildList& operator=(const TChildList&) = delete;
  // Releases the children one after the other, so that a long list never recurses.
  ~TChildList() {
    TNodePtr<T> child = std::move(FFirst);
    while (child) {
      TNodePtr<T> next = std::move(child->FNextSibling);
      child->FPrevSibling = nullptr;
      child = std::move(next);
    }
  }

  TIterator begin() const { return TIterator(&FFirst); }
  TIterator end() const { return TIterator(&NoChild()); }
  bool empty() const { return !FFirst; }
  size_t size() const {
    if constexpr (kCounted) {
      return FCount;
    } else {
      size_t count = 0;
      for (const T* child = First(); child; child = child->FNextSibling.get())
        ++count;
      return count;
    }
  }
  const TNodePtr<T>& front() const { return FFirst; }
  const TNodePtr<T>& back() const { return FFirst ? SlotOf(*Last()) : FFirst; }
  // The pointer owning a child of this list.
  const TNodePtr<T>& SlotOf(const T& child) const {
    const T* prev = PrevOf(child);
    return prev ? prev->FNextSibling : FFirst;
  }

  T* First() const { return FFirst.get(); }
  T* Last() const { return FFirst ? FFirst->FPrevSibling : nullptr; }
  // The child before one of a list, or null for the first (whose back pointer is the
  // last) and for a detached node.
  static T* PrevOf(const T& child) {
    T* prev = child.FPrevSibling;
    return prev && prev->FNextSibling.get() == &child ? prev : nullptr;
  }

  // Links a detached child in front of `before` (at the end when null).
  T& Insert(T* before, TNodePtr<T> child) {
    MERIVO_ASSERT(child && !child->FNextSibling && !child->FPrevSibling);
    MERIVO_ASSERT(!before || Linked(*before));
    T& added = *child;
    T* last = Last();
    T* prev = before ? PrevOf(*before) : last;
    TNodePtr<T>& slot = prev ? prev->FNextSibling : FFirst;
    added.FNextSibling = std::move(slot);
    slot = std::move(child);
    // A new first child points back at the last (at itself in a list of one).
    added.FPrevSibling = prev ? prev : before ? last : &added;
    if (before)
      before->FPrevSibling = &added;
    else
      FFirst->FPrevSibling = &added;
    if constexpr (kCounted)
      ++FCount;
    return added;
  }

  // Unlinks a child of this list and returns it detached.
  TNodePtr<T> Remove(T& child) {
    MERIVO_ASSERT(Linked(child));
    T* prev = PrevOf(child);
    T* next = child.FNextSibling.get();
    TNodePtr<T>& slot = prev ? prev->FNextSibling : FFirst;
    TNodePtr<T> removed = std::move(slot);
    slot = std::move(child.FNextSibling);
    if (next)
      next->FPrevSibling = prev ? prev : child.FPrevSibling;
    else if (prev)
      FFirst->FPrevSibling = prev;
    child.FPrevSibling = nullptr;
    if constexpr (kCounted)
      --FCount;
    return removed;
  }

  // Whether a node is linked in: it is this list's first, or the node before it points
  // to it (whose list it is, its parent tells).
  bool Linked(const T& child) const { return PrevOf(child) || FFirst.get() == &child; }

 private:
  struct TNoCount {};
  static const TNodePtr<T>& NoChild() {
    static const TNodePtr<T> none;
    return none;
  }
  TNodePtr<T> FFirst;
  [[no_unique_address]] std::conditional_t<kCounted, size_t, TNoCount> FCount{};
};

// A node of a story's tree. Every node knows its parent and caches the number of
// characters it occupies in the story's character sequence:
//   paragraph: its text and one mark ("\r", or "\x07" for the last paragraph of a cell);
//   cell: its blocks; row: its cells and the row-end mark "\x07"; table: its rows;
//   story: its blocks.
// Nodes are held by TNodePtr, which counts in the node (TCounted), so that positions and
// automation objects can keep one alive; a node removed from its story is detached
// (IsAttached is false). A node has no virtual functions, and so no pointer to a table of
// them: what depends on its class goes by its kind, and each is made and destroyed as its
// own class (NewNode, LastShareGone).
class TNode : public TCounted {
 public:
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  TNodeKind Kind() const { return static_cast<TNodeKind>(FKind); }
  TNode* Parent() const { return FParent; }
  size_t Length() const { return FLength; }

  // The story the node belongs to, or null when it (or an ancestor) has been removed.
  TStory* Story() const;
  // Whether the node is part of a story that is itself part of a document.
  bool IsAttached() const;

  // A pointer sharing the ownership of the node (for a row-end mark, of its row).
  TNodePtr<TNode> Shared() const { return TNodePtr<TNode>(const_cast<TNode*>(this)); }

 protected:
  TNode(TNodeKind kind, size_t length) : FLength(length), FKind(static_cast<uint8_t>(kind)) {}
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
  template <class>
  friend class TCountedPtr;

  // The node whose count a pointer to this one takes: the row of a row-end mark, which is
  // part of its row.
  static const TNode& ShareOwner(const TNode& node) noexcept {
    return static_cast<TNodeKind>(node.FKind) == TNodeKind::RowEnd ? *node.FParent : node;
  }
  // Destroys a node as its own class and returns its memory (NodeMemory).
  static void LastShareGone(const TNode& node) noexcept;

  mutable uint32_t FIndex = 0;  // the node's place in its parent's TChildIndex, when known
  TNode* FParent = nullptr;
  // The length shares a word with the kind: no story comes near 2^56 characters.
  uint64_t FLength : 56;
  uint64_t FKind : 8;
};

// Every node starts with these 24 bytes: count, index, parent, length and kind.
static_assert(sizeof(TNode) == 24);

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
  TBlock* Prev() const { return TList::PrevOf(*this); }

  // A deep copy, detached.
  TNodePtr<TBlock> Clone() const;

 protected:
  using TNode::TNode;
  ~TBlock() = default;

 private:
  friend TList;
  TNodePtr<TBlock> FNextSibling;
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
  TBlock& Insert(TBlock* before, TNodePtr<TBlock> block);
  // Removes a block of this container; it is returned detached.
  TNodePtr<TBlock> Remove(TBlock& block);

  // Appends an empty paragraph when the container is empty or ends with a table.
  void EnsureTrailingParagraph();

  // The start of a block of this container relative to the container's start; the block
  // holding a relative position (null at the end) and its start.
  size_t BlockStart(const TBlock& block) const;
  std::pair<const TBlock*, size_t> BlockAt(size_t position) const;

 protected:
  explicit TBlockContainer(TNodeKind kind) : TNode(kind, 0) {}
  ~TBlockContainer();

 private:
  friend class TNode;
  // A block has been added or removed: a story counts it (TStory::Version).
  void BlocksChanged();
  TBlock::TList FBlocks;
  TChildIndex FIndex;
};

}  // namespace merivo::wordproc
