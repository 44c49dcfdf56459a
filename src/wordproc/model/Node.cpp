/*
 * Keeps the tree of nodes consistent as blocks come and go: lengths are summed up through the
 * parents, and the story is told of text added or removed. A child index turns children into
 * positions and back; it holds a prefix of the children in order and a shorter or equal prefix of
 * their starts, both extended on demand. Edits only cut these prefixes back, so each change to the
 * children or their lengths must be reported to the index, and a change of order before the list
 * itself changes.
 */
#include <merivo/wordproc/model/Node.h>
#include <merivo/wordproc/model/NodeMemory.h>

#include <algorithm>

#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Story.h>
#include <merivo/wordproc/model/Table.h>

namespace merivo::wordproc {

TStory* TNode::Story() const {
  const TNode* node = this;
  while (node->FParent)
    node = node->FParent;
  // A subtree that has been taken out, or not yet put in, ends at another kind of node and has no
  // story.
  if (node->Kind() != TNodeKind::Story)
    return nullptr;
  return const_cast<TStory*>(static_cast<const TStory*>(node));
}

bool TNode::IsAttached() const {
  const TStory* story = Story();
  return story && story->IsAttachedStory();
}

namespace {

// The caller must pass the node's actual type: it picks the destructor that runs and the size
// handed back to the node memory.
template <class T>
void Destroy(const TNode& node) {
  T* typed = static_cast<T*>(const_cast<TNode*>(&node));
  typed->~T();
  FreeNodeMemory(typed, sizeof(T));
}

}  // namespace

void TNode::LastShareGone(const TNode& node) noexcept {
  switch (node.Kind()) {
    case TNodeKind::Story:
      Destroy<TStory>(node);
      break;
    case TNodeKind::Paragraph:
      Destroy<TParagraph>(node);
      break;
    case TNodeKind::Table:
      Destroy<TTable>(node);
      break;
    case TNodeKind::Row:
      Destroy<TRow>(node);
      break;
    case TNodeKind::Cell:
      Destroy<TCell>(node);
      break;
    case TNodeKind::RowEnd:
      // Part of its row: a pointer to it counts in the row.
      break;
  }
}

void TNode::CountText(const TNode& child, int sign) const {
  if (TStory* story = Story())
    story->NodeText(child, sign);
}

// Stories, cells and tables have an index whose starts after the child are now out of date; the
// other kinds have none to correct here.
void TNode::ChildLengthChanged(const TNode& child) {
  switch (Kind()) {
    case TNodeKind::Story:
    case TNodeKind::Cell:
      static_cast<TBlockContainer&>(*this).FIndex.LengthChanged(child);
      break;
    case TNodeKind::Table:
      static_cast<TTable&>(*this).FIndex.LengthChanged(child);
      break;
    case TNodeKind::Paragraph:
    case TNodeKind::Row:
    case TNodeKind::RowEnd:
      break;
  }
}

// Each node's length includes that of its descendants, so the change goes to this node and on
// through its ancestors. The node must still be linked to its parent, or the lengths above it stay
// as they were.
void TNode::ChangeLength(std::ptrdiff_t delta) {
  for (TNode* node = this; node; node = node->FParent) {
    MERIVO_ASSERT(delta >= 0 || static_cast<size_t>(-delta) <= node->FLength);
    node->FLength = static_cast<size_t>(static_cast<std::ptrdiff_t>(node->FLength) + delta);
    if (node->FParent)
      node->FParent->ChildLengthChanged(*node);
  }
}

// FIndex is not reset when the order is cut back, so it may be stale; it counts only if that place
// in the order still holds this very child.
bool TChildIndex::Known(const TNode& child) const {
  return FData && child.FIndex < FData->Order.size() && FData->Order[child.FIndex] == &child;
}

// Goes on from the last child known, or from first when there is none, and stops after upTo; when
// upTo is not met it runs to the end of the children.
void TChildIndex::ExtendOrder(const TNode* upTo, const TNode* first, TNext next) const {
  if (!FData)
    FData = std::make_unique<TData>();
  auto& order = FData->Order;
  const TNode* node = order.empty() ? first : next(*order.back());
  while (node) {
    node->FIndex = static_cast<uint32_t>(order.size());
    order.push_back(node);
    if (node == upTo)
      break;
    node = next(*node);
  }
}

void TChildIndex::ExtendStarts(size_t upTo) const {
  auto& data = *FData;
  data.Starts.resize(data.Order.size());
  // StartsKnown counts the starts that hold; those past it may be left from before an edit and are
  // worked out again. Children of lengths 5, 3 and 4 start at 0, 5 and 8.
  for (size_t i = data.StartsKnown; i <= upTo && i < data.Order.size(); ++i) {
    data.Starts[i] = i == 0 ? 0 : data.Starts[i - 1] + data.Order[i - 1]->Length();
    data.StartsKnown = i + 1;
  }
}

std::pair<size_t, size_t> TChildIndex::Locate(const TNode& child, const TNode* first,
                                              TNext next) const {
  // Until an index exists, the first kFew children are simply walked, so short lists need no
  // memory for one.
  if (!FData) {
    size_t index = 0;
    size_t start = 0;
    for (const TNode* node = first; node && index < kFew; node = next(*node), ++index) {
      if (node == &child)
        return {index, start};
      start += node->Length();
    }
  }
  if (&child == first)
    return {0, 0};
  if (!Known(child))
    ExtendOrder(&child, first, next);
  MERIVO_ASSERT(Known(child));
  ExtendStarts(child.FIndex);
  return {child.FIndex, FData->Starts[child.FIndex]};
}

// Gives the child that covers position and its start, or null when position is at or past the end
// of the last child.
std::pair<const TNode*, size_t> TChildIndex::ChildAt(size_t position, const TNode* first,
                                                     TNext next) const {
  if (!FData) {
    size_t start = 0;
    size_t walked = 0;
    const TNode* node = first;
    for (; node && walked < kFew; node = next(*node), ++walked) {
      if (position < start + node->Length())
        return {node, start};
      start += node->Length();
    }
    if (!node)
      return {nullptr, 0};
    FData = std::make_unique<TData>();
  }
  auto& data = *FData;
  // The starts are extended only as far as the position, so that finding a place just
  // after an edit costs the distance from the edit, not the rest of the children.
  auto knownEnd = [&] {
    const size_t last = data.StartsKnown - 1;
    return data.Starts[last] + data.Order[last]->Length();
  };
  while (data.StartsKnown == 0 || position >= knownEnd()) {
    if (data.StartsKnown == data.Order.size()) {
      const TNode* added = data.Order.empty() ? first : next(*data.Order.back());
      if (!added)
        return {nullptr, 0};
      added->FIndex = static_cast<uint32_t>(data.Order.size());
      data.Order.push_back(added);
    }
    // Adds exactly one start, the next one, so each turn moves knownEnd past one more child.
    ExtendStarts(data.StartsKnown);
  }
  const auto known = data.Starts.begin() + static_cast<std::ptrdiff_t>(data.StartsKnown);
  // The child wanted is the last to start at or before position. With starts 0 and 5 known and the
  // second child ending at 8, position 6 gives index 1 and start 5. Where children of no length
  // share a start, the last one is taken, which is the one with text.
  const auto after = std::upper_bound(data.Starts.begin(), known, position);
  const size_t index = static_cast<size_t>(after - data.Starts.begin()) - 1;
  return {data.Order[index], data.Starts[index]};
}

// The child's own start does not depend on its length, so it stays known; only those after it are
// dropped.
void TChildIndex::LengthChanged(const TNode& child) {
  if (Known(child))
    FData->StartsKnown = std::min<size_t>(FData->StartsKnown, child.FIndex + 1);
}

// Drops before and the children after it from the index. With null, a block is being appended and
// the known prefix still holds; the same goes for a child not yet known, as it lies past that
// prefix.
void TChildIndex::OrderChanged(const TNode* before) {
  if (before && Known(*before)) {
    FData->Order.resize(before->FIndex);
    FData->StartsKnown = std::min<size_t>(FData->StartsKnown, before->FIndex);
  }
}

TParagraph* TBlock::AsParagraph() {
  return Kind() == TNodeKind::Paragraph ? static_cast<TParagraph*>(this) : nullptr;
}

const TParagraph* TBlock::AsParagraph() const {
  return Kind() == TNodeKind::Paragraph ? static_cast<const TParagraph*>(this) : nullptr;
}

TTable* TBlock::AsTable() {
  return Kind() == TNodeKind::Table ? static_cast<TTable*>(this) : nullptr;
}

const TTable* TBlock::AsTable() const {
  return Kind() == TNodeKind::Table ? static_cast<const TTable*>(this) : nullptr;
}

TNodePtr<TBlock> TBlock::Clone() const {
  if (const TParagraph* paragraph = AsParagraph())
    return paragraph->Clone();
  // A block that is not a paragraph must be a table here, since AsTable gives null for other
  // kinds.
  return AsTable()->Clone();
}

TBlockContainer* TBlock::Container() const {
  return static_cast<TBlockContainer*>(Parent());
}

// A block may outlive its container when something else shares it, so its pointer to the parent
// must not be left dangling.
TBlockContainer::~TBlockContainer() {
  for (auto& block : FBlocks)
    block->SetParent(nullptr);
}

TParagraph& TBlockContainer::AppendParagraph() {
  return static_cast<TParagraph&>(Insert(nullptr, NewNode<TParagraph>()));
}

TTable& TBlockContainer::AppendTable() {
  return static_cast<TTable&>(Insert(nullptr, NewNode<TTable>()));
}

namespace {

// Lets the index, which knows only TNode, step through the list of blocks.
const TNode* NextBlock(const TNode& node) {
  return static_cast<const TBlock&>(node).Next();
}

}  // namespace

size_t TBlockContainer::BlockStart(const TBlock& block) const {
  MERIVO_ASSERT(block.Parent() == this);
  return FIndex.Locate(block, First(), &NextBlock).second;
}

std::pair<const TBlock*, size_t> TBlockContainer::BlockAt(size_t position) const {
  const auto [child, start] = FIndex.ChildAt(position, First(), &NextBlock);
  return {static_cast<const TBlock*>(child), start};
}

// Puts the block in front of before, or at the end when it is null. The block must not have a
// parent yet.
TBlock& TBlockContainer::Insert(TBlock* before, TNodePtr<TBlock> block) {
  MERIVO_ASSERT(block && !block->Parent());
  MERIVO_ASSERT(!before || before->Parent() == this);
  FIndex.OrderChanged(before);
  BlocksChanged();
  TBlock& added = FBlocks.Insert(before, std::move(block));
  added.SetParent(this);
  ChangeLength(static_cast<std::ptrdiff_t>(added.Length()));
  CountText(added, 1);
  return added;
}

TNodePtr<TBlock> TBlockContainer::Remove(TBlock& block) {
  MERIVO_ASSERT(block.Parent() == this);
  // Comes before the block leaves the list, while the index can still recognise it; otherwise the
  // order would keep a pointer to a removed block.
  FIndex.OrderChanged(&block);
  BlocksChanged();
  ChangeLength(-static_cast<std::ptrdiff_t>(block.Length()));
  CountText(block, -1);
  // The share returned keeps the block alive while its parent is cleared and passes it on to the
  // caller.
  TNodePtr<TBlock> removed = FBlocks.Remove(block);
  block.SetParent(nullptr);
  return removed;
}

// Counts only changes to a story's own list of blocks; a change inside a cell does not raise the
// version here.
void TBlockContainer::BlocksChanged() {
  if (Kind() == TNodeKind::Story)
    ++static_cast<TStory&>(*this).FVersion;
}

// Adds a paragraph when there are no blocks or the last one is a table, and otherwise changes
// nothing.
void TBlockContainer::EnsureTrailingParagraph() {
  if (FBlocks.empty() || !FBlocks.back()->AsParagraph())
    AppendParagraph();
}

}  // namespace merivo::wordproc
