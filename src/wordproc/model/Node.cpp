#include "wordproc/model/Node.h"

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

TBlock& TBlockContainer::Insert(TBlock* before, std::shared_ptr<TBlock> block) {
  TBlock& added = *block;
  const auto pos = before ? before->FSelf : FBlocks.end();
  added.FSelf = FBlocks.insert(pos, std::move(block));
  added.SetParent(this);
  ChangeLength(static_cast<std::ptrdiff_t>(added.Length()));
  ++FVersion;
  return added;
}

std::shared_ptr<TBlock> TBlockContainer::Remove(TBlock& block) {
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
