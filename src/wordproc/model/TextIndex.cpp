/*
 * Finds the few paragraphs that can hold a text by looking up its four-byte windows in lists of
 * postings. Each paragraph has a numbered slot, and a posting names the slot and the stamp it had
 * when indexed. A change only raises the stamp and queues the slot in FDirty; the work is done
 * when Candidates next runs. Outdated postings stay in their lists until a search picks that list
 * and sweeps it.
 */
#include <merivo/wordproc/model/TextIndex.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Position.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

namespace {

// A paragraph's text as a search compares it, in upper case.
std::string FoldedText(const TParagraph& paragraph) {
  std::string text;
  for (const TInline& item : paragraph.Items())
    AppendSearched(item, false, text);
  return text;
}

// The copy avoids an unaligned read. The value depends on the machine's byte order, which does no
// harm as texts and searches both go through here; the caller makes sure four bytes are left.
uint32_t GramAt(std::string_view text, size_t at) {
  uint32_t gram;
  std::memcpy(&gram, text.data() + at, TTextIndex::kGram);
  return gram;
}

// Calls visit for every paragraph in a node (a leaf, block, row or cell).
template <class TVisit>
void ForEachParagraph(const TNode& node, TVisit visit) {
  // NextLeaf would walk on past the node into what follows it, so the walk stops at the node's own
  // last leaf.
  const TNode* last = LastLeaf(node);
  for (TNode* leaf = FirstLeaf(node); leaf; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph)
      visit(static_cast<TParagraph&>(*leaf));
    if (leaf == last)
      break;
  }
}

}  // namespace

TTextIndex::TTextIndex(const TStory& story) {
  Added(story);
  for (const uint32_t slot : FDirty)
    Index(slot);
  FDirty.clear();
}

// A paragraph with the whole text has each of its windows, so one list is enough. For ABCDE with
// 90 postings under ABCD and 3 under BCDE, only the 3 are looked at. The text must fill at least
// one window, or fewest stays null.
std::vector<TParagraph*> TTextIndex::Candidates(std::string_view upper) {
  for (const uint32_t slot : FDirty)
    Index(slot);
  FDirty.clear();

  // The bytes of the text whose paragraphs are fewest.
  std::vector<TPosting>* fewest = nullptr;
  for (size_t at = 0; at + kGram <= upper.size(); ++at) {
    const auto found = FPostings.find(GramAt(upper, at));
    // A window posted nowhere rules out the indexed paragraphs, but the long ones have no postings
    // and must still be searched.
    if (found == FPostings.end()) {
      std::vector<TParagraph*> paragraphs;
      AddLongParagraphs(paragraphs);
      return paragraphs;
    }
    if (!fewest || found->second.size() < fewest->size())
      fewest = &found->second;
  }
  // Postings of paragraphs changed or gone since are dropped on the way.
  FStale -= std::erase_if(*fewest, [this](const TPosting& posting) { return !Valid(posting); });
  std::vector<TParagraph*> paragraphs;
  paragraphs.reserve(fewest->size() + FLong.size());
  for (const TPosting& posting : *fewest)
    paragraphs.push_back(FSlots[posting.Slot].Paragraph);
  AddLongParagraphs(paragraphs);
  return paragraphs;
}

void TTextIndex::AddLongParagraphs(std::vector<TParagraph*>& paragraphs) {
  for (const uint32_t slot : FLong)
    paragraphs.push_back(FSlots[slot].Paragraph);
}

bool TTextIndex::Outgrown() const {
  // The floor keeps a small index from being given up early: with 100 paragraphs indexed the limit
  // is 4096 waiting, with 10000 it is 20000.
  constexpr size_t kFew = 4096;
  return FDirty.size() > std::max(kFew, 2 * FIndexed) || FStale > std::max(kFew, 2 * FLive);
}

void TTextIndex::Changed(TParagraph& paragraph) {
  const auto found = FSlotOf.find(&paragraph);
  if (found == FSlotOf.end()) {
    Register(paragraph);
    return;
  }
  TSlot& slot = FSlots[found->second];
  // A waiting slot was already taken out of the counts; doing it twice would make FIndexed and
  // FLive too low.
  if (slot.Dirty)
    return;
  Stale(slot);
  slot.Dirty = true;
  FDirty.push_back(found->second);
}

void TTextIndex::Added(const TNode& node) {
  ForEachParagraph(node, [this](TParagraph& paragraph) { Changed(paragraph); });
}

void TTextIndex::Removed(const TNode& node) {
  ForEachParagraph(node, [this](const TParagraph& paragraph) { Unregister(paragraph); });
}

void TTextIndex::Register(TParagraph& paragraph) {
  uint32_t slot;
  if (FFreeSlots.empty()) {
    slot = static_cast<uint32_t>(FSlots.size());
    FSlots.emplace_back();
  } else {
    slot = FFreeSlots.back();
    FFreeSlots.pop_back();
  }
  FSlotOf.emplace(&paragraph, slot);
  TSlot& entry = FSlots[slot];
  entry.Paragraph = &paragraph;
  // A reused slot gets a new stamp, so postings left by its former paragraph do not match.
  ++entry.Stamp;
  entry.Dirty = true;
  FDirty.push_back(slot);
}

void TTextIndex::Unregister(const TParagraph& paragraph) {
  const auto found = FSlotOf.find(&paragraph);
  if (found == FSlotOf.end())
    return;
  TSlot& slot = FSlots[found->second];
  if (!slot.Dirty)
    Stale(slot);
  if (slot.Long)
    SetLong(found->second, false);
  // A slot still waiting to be indexed is passed over then: it holds no paragraph.
  slot.Paragraph = nullptr;
  slot.Dirty = false;
  FFreeSlots.push_back(found->second);
  FSlotOf.erase(found);
}

void TTextIndex::Index(uint32_t slotNumber) {
  TSlot& slot = FSlots[slotNumber];
  // A slot freed and reused while waiting stands in FDirty twice; the second visit finds it no
  // longer dirty.
  if (!slot.Paragraph || !slot.Dirty)
    return;
  slot.Dirty = false;
  // Long paragraphs count here too, with no postings, which balances the decrement in Stale.
  ++FIndexed;
  const bool isLong = slot.Paragraph->TextLength() > kLongParagraph;
  if (isLong != slot.Long)
    SetLong(slotNumber, isLong);
  if (isLong)
    return;
  const std::string text = FoldedText(*slot.Paragraph);
  std::vector<uint32_t> grams;
  for (size_t at = 0; at + kGram <= text.size(); ++at) {
    if (std::memchr(text.data() + at, kNoMatch, kGram) == nullptr)
      grams.push_back(GramAt(text, at));
  }
  std::sort(grams.begin(), grams.end());
  // AAAAAA yields the window AAAA three times but is posted once, so a search gets the paragraph
  // once.
  grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
  for (const uint32_t gram : grams)
    FPostings[gram].push_back({slotNumber, slot.Stamp});
  slot.Postings = static_cast<uint32_t>(grams.size());
  FLive += grams.size();
}

void TTextIndex::SetLong(uint32_t slot, bool isLong) {
  FSlots[slot].Long = isLong;
  if (isLong) {
    FLong.push_back(slot);
  } else {
    std::erase(FLong, slot);
  }
}

void TTextIndex::Stale(TSlot& slot) {
  ++slot.Stamp;
  --FIndexed;
  FLive -= slot.Postings;
  FStale += slot.Postings;
  slot.Postings = 0;
}

bool TTextIndex::Valid(const TPosting& posting) const {
  const TSlot& slot = FSlots[posting.Slot];
  return slot.Paragraph && !slot.Dirty && slot.Stamp == posting.Stamp;
}

}  // namespace merivo::wordproc
