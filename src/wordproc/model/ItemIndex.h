#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merivo::wordproc {

class TInline;

// Stands in the searched text for a character that never matches: no UTF-8 text holds it.
inline constexpr char kNoMatch = '\xFF';

// Appends the text of an item as a search compares it with a searched text in upper case:
// text and the hyphens as their characters, in upper case unless asciiSearch (for a
// searched text in ASCII the comparisons fold ASCII letters as they go, and no other
// character folds to an ASCII one), characters that never match text as kNoMatch, nothing
// for the items of no length.
void AppendSearched(const TInline& item, bool asciiSearch, std::string& text);

// The bytes an item adds to the searched text.
size_t SearchedSize(const TInline& item);

// A searched text in upper case as the filters of a long paragraph's items see it: its
// different four-byte pieces, the first piece first (at most 64, as many as a mask holds),
// and how far after the byte where a hit starts its last piece starts.
struct TNeedle {
  explicit TNeedle(std::string_view upper);
  std::vector<uint32_t> Grams;
  uint64_t All = 0;  // a bit for each of Grams
  size_t Reach = 0;
};

// What a paragraph of many items knows of them, kept up to date by its edits: where each
// item starts in the text, and, once a search asks, a filter for each item of the
// four-byte pieces of searched text that start in it. A search then passes over the items
// that cannot hold the start of a hit, so that searching a long paragraph again after
// each small edit costs little more than the items it has.
class TItemIndex {
 public:
  static constexpr size_t kGram = 4;

  explicit TItemIndex(std::span<const TInline> items);

  // The start of the item at index (the text length at the item count).
  size_t Start(size_t index) const { return FStarts[index]; }
  // As TParagraph::ItemFrom.
  size_t From(size_t offset) const;

  // The items [first, last) have been replaced by count others, now items[first, first +
  // count).
  void Replaced(std::span<const TInline> items, size_t first, size_t last, size_t count);

  // Whether the filters are made: a search of the whole paragraph makes them, and they
  // are let go after kEditsKept edits without one, as a search from a place, which finds
  // its hit near, does not need them.
  bool Filtered() const { return !FFilters.empty(); }
  void SearchedWhole() { FEdits = 0; }
  static constexpr size_t kEditsKept = 16;

  // Whether a hit of the needle may start in the item at index: the first of its pieces
  // starts there, and the others there or in the items after it as far as they can reach.
  // A text too short for pieces may start anywhere.
  bool MayStart(std::span<const TInline> items, size_t index, const TNeedle& needle);
  // The first item from index on where a hit may start (the item count when none).
  size_t NextMayStart(std::span<const TInline> items, size_t index, const TNeedle& needle);

 private:
  // A filter of the pieces that may start in an item, or in a block of items.
  struct TFilter {
    bool Known = false;
    std::vector<uint64_t> Bits;
  };
  // Consecutive items whose filter holds all of theirs: a search passes over the blocks
  // that cannot hold the start of a hit before it looks at their items. Edits add the
  // pieces of new items to the filter of their block; the blocks are made anew once as
  // twice as many bytes have been added as they held.
  struct TBlock {
    size_t First = 0;
    TFilter Filter;
  };
  static constexpr size_t kBlockItems = 32;

  void MakeFilter(std::span<const TInline> items, size_t index);
  void MakeBlocks(std::span<const TInline> items);
  // The block holding the item at index.
  size_t BlockOf(size_t index) const;
  size_t BlockEnd(size_t block, size_t count) const;
  // Adds the pieces that start in the new items [first, last), and in the last bytes of
  // the items [back, first) before them, to the filters of their blocks.
  void AddToBlocks(std::span<const TInline> items, size_t back, size_t first, size_t last);
  bool BlockMayStart(std::span<const TInline> items, size_t block, const TNeedle& needle);

  std::vector<size_t> FStarts;
  // Empty until a search asks, then one for each item.
  std::vector<TFilter> FFilters;
  // Empty until a search asks.
  std::vector<TBlock> FBlocks;
  size_t FBlockBytes = 0;  // the bytes the blocks covered when made
  size_t FAddedBytes = 0;  // added since
  size_t FEdits = 0;       // since the last search of the whole paragraph
};

}  // namespace merivo::wordproc
