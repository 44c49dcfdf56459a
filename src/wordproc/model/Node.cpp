#include "wordproc/model/Node.h"

#include <algorithm>

#include "wordproc/model/Paragraph.h"
#include "wordproc/model/Story.h"
#include "wordproc/model/Table.h"

namespace merivo::wordproc {

TStory* TNode::Story() const {
  const TNode* node = this;
  while (node->FParent)
    node = node->FParent;
  if (node->FKind != TNodeKind::Story)
    return nullptr;
  return const_cast<TStory*>(static_cast<const TStory*>(node));
}

bool TNode::IsAttached() const {
  const TStory* story = Story();
  return story && story->IsAttachedStory();
}

void TNode::ChangeLength(std::ptrdiff_t delta) {
  for (TNode* node = this; node; node = node->FParent) {
    node->FLength = static_cast<size_t>(static_cast<std::ptrdiff_t>(node->FLength) + delta);
    if (node->FParent)
      node->FParent->ChildLengthChanged(*node);
  }
}

bool TChildIndex::Known(const TNode& child) const {
  return child.FIndex < FOrder.size() && FOrder[child.FIndex] == &child;
}

void TChildIndex::ExtendOrder(const TNode* upTo, const TNode* first, TNext next) const {
  const TNode* node = FOrder.empty() ? first : next(*FOrder.back());
  while (node) {
    node->FIndex = FOrder.size();
    FOrder.push_back(node);
    if (node == upTo)
      break;
    node = next(*node);
  }
}

void TChildIndex::ExtendStarts(size_t upTo) const {
  FStarts.resize(FOrder.size());
  for (size_t i = FStartsKnown; i <= upTo && i < FOrder.size(); ++i) {
    FStarts[i] = i == 0 ? 0 : FStarts[i - 1] + FOrder[i - 1]->Length();
    FStartsKnown = i + 1;
  }
}

std::pair<size_t, size_t> TChildIndex::Locate(const TNode& child, const TNode* first,
                                              TNext next) const {
  if (!Known(child))
    ExtendOrder(&child, first, next);
  ExtendStarts(child.FIndex);
  return {child.FIndex, FStarts[child.FIndex]};
}

std::pair<const TNode*, size_t> TChildIndex::ChildAt(size_t position, const TNode* first,
                                                     TNext next) const {
  ExtendOrder(nullptr, first, next);
  if (FOrder.empty())
    return {nullptr, 0};
  ExtendStarts(FOrder.size() - 1);
  const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), position);
  const size_t index = static_cast<size_t>(after - FStarts.begin()) - 1;
  const TNode* child = FOrder[index];
  if (position >= FStarts[index] + child->Length())
    return {nullptr, 0};
  return {child, FStarts[index]};
}

void TChildIndex::LengthChanged(const TNode& child) {
  if (Known(child))
    FStartsKnown = std::min(FStartsKnown, child.FIndex + 1);
}

void TChildIndex::OrderChanged(const TNode* before) {
  if (before && Known(*before)) {
    FOrder.resize(before->FIndex);
    FStartsKnown = std::min(FStartsKnown, before->FIndex);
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

TBlockContainer* TBlock::Container() const {
  return static_cast<TBlockContainer*>(Parent());
}

TBlock* TBlock::Next() const {
  TBlockContainer* container = Container();
  if (!container)
    return nullptr;
  auto it = FSelf;
  ++it;
  return it == container->Blocks().end() ? nullptr : it->get();
}

TBlock* TBlock::Prev() const {
  TBlockContainer* container = Container();
  if (!container || FSelf == container->Blocks().begin())
    return nullptr;
  auto it = FSelf;
  --it;
  return it->get();
}

TBlockContainer::~TBlockContainer() {
  for (auto& block : FBlocks)
    block->SetParent(nullptr);
}

TParagraph& TBlockContainer::AppendParagraph() {
  return static_cast<TParagraph&>(Insert(nullptr, std::make_shared<TParagraph>()));
}

TTable& TBlockContainer::AppendTable() {
  return static_cast<TTable&>(Insert(nullptr, std::make_shared<TTable>()));
}

namespace {

const TNode* NextBlock(const TNode& node) {
  return static_cast<const TBlock&>(node).Next();
}

}  // namespace

size_t TBlockContainer::BlockStart(const TBlock& block) const {
  return FIndex.Locate(block, First(), &NextBlock).second;
}

std::pair<const TBlock*, size_t> TBlockContainer::BlockAt(size_t position) const {
  const auto [child, start] = FIndex.ChildAt(position, First(), &NextBlock);
  return {static_cast<const TBlock*>(child), start};
}

TBlock& TBlockContainer::Insert(TBlock* before, std::shared_ptr<TBlock> block) {
  FIndex.OrderChanged(before);
  TBlock& added = *block;
  const auto pos = before ? before->FSelf : FBlocks.end();
  added.FSelf = FBlocks.insert(pos, std::move(block));
  added.SetParent(this);
  ChangeLength(static_cast<std::ptrdiff_t>(added.Length()));
  ++FVersion;
  return added;
}

std::shared_ptr<TBlock> TBlockContainer::Remove(TBlock& block) {
  FIndex.OrderChanged(&block);
  std::shared_ptr<TBlock> removed = *block.FSelf;
  ChangeLength(-static_cast<std::ptrdiff_t>(block.Length()));
  FBlocks.erase(block.FSelf);
  block.SetParent(nullptr);
  ++FVersion;
  return removed;
}

void TBlockContainer::EnsureTrailingParagraph() {
  if (FBlocks.empty() || !FBlocks.back()->AsParagraph())
    AppendParagraph();
}

}  // namespace merivo::wordproc
