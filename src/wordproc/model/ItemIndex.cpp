#include <merivo/wordproc/model/ItemIndex.h>

#include <algorithm>
#include <cstring>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/model/Paragraph.h>

namespace merivo::wordproc {

namespace {

// Appends text in upper case; ASCII text without the general routine, eight bytes at a
// time: a byte from 'a' to 'z' loses its 0x20 bit.
void AppendUpper(std::string_view text, std::string& to) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; })) {
    to += UpperCase(std::string(text));
    return;
  }
  const size_t at = to.size();
  to += text;
  char* bytes = to.data() + at;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t fromA = word + (0x80 - 'a') * kOnes;
    const uint64_t pastZ = word + (0x80 - 'z' - 1) * kOnes;
    word ^= ((fromA & ~pastZ) & kHigh) >> 2;
    std::memcpy(bytes + i, &word, 8);
  }
  for (; i < text.size(); ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z')
      bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
  }
}

}  // namespace

void AppendSearched(const TInline& item, bool asciiSearch, std::string& text) {
  if (MatchesAsText(item)) {
    if (asciiSearch) {
      text += item.Text;
    } else {
      AppendUpper(item.Text, text);
    }
  } else if (item.Kind() == TInlineKind::Character) {
    text += kNoMatch;
  }
}

size_t SearchedSize(const TInline& item) {
  if (MatchesAsText(item))
    return item.Text.size();
  return item.Kind() == TInlineKind::Character ? 1 : 0;
}

namespace {

uint32_t GramAt(std::string_view text, size_t at) {
  uint32_t gram;
  std::memcpy(&gram, text.data() + at, TItemIndex::kGram);
  return gram;
}

// Bits of a filter for each byte of the text it covers: few enough of them are set that
// a text of a few pieces is seldom taken for one that may be there.
constexpr size_t kBitsPerByte = 4;

// The bit of a filter of the given number of bits that stands for a gram.
size_t BitOf(uint32_t gram, size_t bits) {
  const uint32_t hash = gram * 0x9E3779B1u;
  return static_cast<size_t>((static_cast<uint64_t>(hash) * bits) >> 32);
}

std::vector<uint64_t> FilterBits(size_t bytes) {
  return std::vector<uint64_t>(bytes == 0 ? 0 : (bytes * kBitsPerByte + 63) / 64, 0);
}

void Set(std::vector<uint64_t>& filter, uint32_t gram) {
  const size_t bit = BitOf(gram, filter.size() * 64);
  filter[bit / 64] |= uint64_t{1} << (bit % 64);
}

// Bit k is set when the filter may hold grams[k].
uint64_t Held(const std::vector<uint64_t>& filter, const std::vector<uint32_t>& grams) {
  if (filter.empty())
    return 0;
  const size_t bits = filter.size() * 64;
  uint64_t held = 0;
  for (size_t k = 0; k < grams.size(); ++k) {
    const size_t bit = BitOf(grams[k], bits);
    if (filter[bit / 64] >> (bit % 64) & 1)
      held |= uint64_t{1} << k;
  }
  return held;
}

// Whether a piece holds kNoMatch: one of its bytes is all ones.
bool HoldsNoMatch(uint32_t gram) {
  const uint32_t inverse = ~gram;
  return ((inverse - 0x01010101u) & ~inverse & 0x80808080u) != 0;
}

// Calls add with each piece of text that starts in its first own bytes.
template <class TAdd>
void AddGrams(std::string_view text, size_t own, TAdd add) {
  for (size_t at = 0; at < own && at + TItemIndex::kGram <= text.size(); ++at) {
    const uint32_t gram = GramAt(text, at);
    if (!HoldsNoMatch(gram))
      add(gram);
  }
}

// Calls add with each piece that starts in the item at index, in upper case, going on
// into the items after it; returns the bytes the item adds to the searched text.
template <class TAdd>
size_t ForEachGram(std::span<const TInline> items, size_t index, std::string& text, TAdd add) {
  text.clear();
  AppendSearched(items[index], false, text);
  const size_t own = text.size();
  for (size_t next = index + 1;
       own > 0 && next < items.size() && text.size() < own + TItemIndex::kGram - 1; ++next)
    AppendSearched(items[next], false, text);
  AddGrams(text, own, add);
  return own;
}

// The first, or the last, bytes of an item's searched text.
std::string SearchedHead(const TInline& item, size_t bytes) {
  if (!MatchesAsText(item))
    return item.Kind() == TInlineKind::Character ? std::string(1, kNoMatch) : std::string();
  size_t cut = std::min(item.Text.size(), bytes);
  while (cut < item.Text.size() && (static_cast<unsigned char>(item.Text[cut]) & 0xC0) == 0x80)
    ++cut;
  std::string head;
  AppendUpper(item.Text.substr(0, cut), head);
  head.resize(std::min(head.size(), bytes));
  return head;
}

std::string SearchedTail(const TInline& item, size_t bytes) {
  if (!MatchesAsText(item))
    return item.Kind() == TInlineKind::Character ? std::string(1, kNoMatch) : std::string();
  size_t cut = item.Text.size() - std::min(item.Text.size(), bytes);
  while (cut > 0 && (static_cast<unsigned char>(item.Text[cut]) & 0xC0) == 0x80)
    --cut;
  std::string tail;
  AppendUpper(item.Text.substr(cut), tail);
  return tail.substr(tail.size() - std::min(tail.size(), bytes));
}

}  // namespace

TNeedle::TNeedle(std::string_view upper) {
  for (size_t at = 0; at + TItemIndex::kGram <= upper.size() && Grams.size() < 64; ++at) {
    const uint32_t gram = GramAt(upper, at);
    if (std::find(Grams.begin(), Grams.end(), gram) == Grams.end())
      Grams.push_back(gram);
  }
  All = Grams.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << Grams.size()) - 1;
  Reach = upper.size() - std::min(upper.size(), TItemIndex::kGram);
}

TItemIndex::TItemIndex(std::span<const TInline> items) : FStarts(items.size() + 1) {
  for (size_t i = 0; i < items.size(); ++i)
    FStarts[i + 1] = FStarts[i] + ItemLength(items[i]);
}

size_t TItemIndex::From(size_t offset) const {
  // The ends of the items are the starts after them.
  const size_t count = FStarts.size() - 1;
  const auto ends = FStarts.begin() + 1;
  const auto item = static_cast<size_t>(std::lower_bound(ends, FStarts.end(), offset) - ends);
  if (item < count && FStarts[item + 1] == offset && FStarts[item] < offset)
    return item + 1;
  return item;
}

void TItemIndex::Replaced(std::span<const TInline> items, size_t first, size_t last, size_t count) {
  std::vector<size_t> starts(count);
  size_t position = FStarts[first];
  for (size_t k = 0; k < count; ++k) {
    starts[k] = position;
    position += ItemLength(items[first + k]);
  }
  const auto change =
      static_cast<std::ptrdiff_t>(position) - static_cast<std::ptrdiff_t>(FStarts[last]);
  const auto at = FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(first),
                                FStarts.begin() + static_cast<std::ptrdiff_t>(last));
  const auto rest =
      FStarts.insert(at, starts.begin(), starts.end()) + static_cast<std::ptrdiff_t>(count);
  for (auto it = rest; it != FStarts.end(); ++it)
    *it = static_cast<size_t>(static_cast<std::ptrdiff_t>(*it) + change);

  if (FFilters.empty())
    return;
  if (++FEdits > kEditsKept) {
    FFilters.clear();
    FBlocks.clear();
    return;
  }
  const auto from = FFilters.erase(FFilters.begin() + static_cast<std::ptrdiff_t>(first),
                                   FFilters.begin() + static_cast<std::ptrdiff_t>(last));
  FFilters.insert(from, count, TFilter{});
  // The items before whose last bytes begin pieces that reach into the new ones.
  size_t back = first;
  for (size_t bytes = 0; back > 0 && bytes < kGram - 1; --back) {
    FFilters[back - 1].Known = false;
    bytes += SearchedSize(items[back - 1]);
  }
  if (FBlocks.empty())
    return;
  // The blocks after the items replaced move with them; those that began among them now
  // begin after the new ones, and those left without items go.
  for (TBlock& block : FBlocks) {
    if (block.First >= last) {
      block.First = block.First + count - (last - first);
    } else if (block.First > first) {
      block.First = first + count;
    }
  }
  std::vector<TBlock> blocks;
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    if (BlockEnd(b, items.size()) > FBlocks[b].First)
      blocks.push_back(std::move(FBlocks[b]));
  }
  FBlocks = std::move(blocks);
  if (FBlocks.empty())
    return;
  FBlocks.front().First = 0;
  AddToBlocks(items, back, first, first + count);
  if (FAddedBytes > 2 * FBlockBytes)
    FBlocks.clear();
}

void TItemIndex::MakeFilter(std::span<const TInline> items, size_t index) {
  TFilter& filter = FFilters[index];
  std::string text;
  filter.Bits = FilterBits(SearchedSize(items[index]));
  ForEachGram(items, index, text, [&](uint32_t gram) { Set(filter.Bits, gram); });
  filter.Known = true;
}

void TItemIndex::MakeBlocks(std::span<const TInline> items) {
  FBlocks.clear();
  FBlockBytes = 0;
  FAddedBytes = 0;
  std::string text;
  for (size_t first = 0; first < items.size(); first += kBlockItems) {
    const size_t end = std::min(items.size(), first + kBlockItems);
    size_t bytes = 0;
    for (size_t i = first; i < end; ++i)
      bytes += SearchedSize(items[i]);
    TBlock& block = FBlocks.emplace_back();
    block.First = first;
    block.Filter.Bits = FilterBits(bytes);
    for (size_t i = first; i < end; ++i) {
      TFilter& filter = FFilters[i];
      filter.Bits = FilterBits(SearchedSize(items[i]));
      ForEachGram(items, i, text, [&](uint32_t gram) {
        Set(filter.Bits, gram);
        Set(block.Filter.Bits, gram);
      });
      filter.Known = true;
    }
    FBlockBytes += bytes;
  }
}

size_t TItemIndex::BlockOf(size_t index) const {
  const auto after =
      std::upper_bound(FBlocks.begin(), FBlocks.end(), index,
                       [](size_t i, const TBlock& block) { return i < block.First; });
  return static_cast<size_t>(after - FBlocks.begin()) - 1;
}

size_t TItemIndex::BlockEnd(size_t block, size_t count) const {
  return block + 1 < FBlocks.size() ? FBlocks[block + 1].First : count;
}

void TItemIndex::AddToBlocks(std::span<const TInline> items, size_t back, size_t first,
                             size_t last) {
  std::string text;
  // Each block must have held text when made: one that held none has no bits for any.
  auto blockOf = [&](size_t item) -> std::vector<uint64_t>* {
    std::vector<uint64_t>& block = FBlocks[BlockOf(item)].Filter.Bits;
    if (block.empty())
      FAddedBytes = 2 * FBlockBytes + 1;
    return block.empty() ? nullptr : &block;
  };
  for (size_t i = first; i < last; ++i) {
    std::vector<uint64_t>* block = blockOf(i);
    TFilter& filter = FFilters[i];
    filter.Bits = FilterBits(SearchedSize(items[i]));
    FAddedBytes += ForEachGram(items, i, text, [&](uint32_t gram) {
      Set(filter.Bits, gram);
      if (block)
        Set(*block, gram);
    });
    filter.Known = true;
  }
  if (back == first)
    return;
  // The pieces that begin in the last bytes before the new items.
  text.clear();
  for (size_t i = back; i < first; ++i)
    text += SearchedTail(items[i], kGram - 1);
  text.erase(0, text.size() - std::min(text.size(), kGram - 1));
  const size_t own = text.size();
  for (size_t next = first; next < items.size() && text.size() < own + kGram - 1; ++next)
    text += SearchedHead(items[next], own + kGram - 1 - text.size());
  std::vector<uint64_t>* before = blockOf(back);
  std::vector<uint64_t>* after = blockOf(first - 1);
  AddGrams(text, own, [&](uint32_t gram) {
    for (std::vector<uint64_t>* block : {before, after}) {
      if (block)
        Set(*block, gram);
    }
  });
}

bool TItemIndex::MayStart(std::span<const TInline> items, size_t index, const TNeedle& needle) {
  if (needle.Grams.empty())
    return SearchedSize(items[index]) > 0;
  if (FFilters.empty())
    FFilters.resize(items.size());
  auto held = [&](size_t i) {
    if (!FFilters[i].Known)
      MakeFilter(items, i);
    return Held(FFilters[i].Bits, needle.Grams);
  };
  uint64_t near = held(index);
  if (!(near & 1))
    return false;
  for (size_t next = index + 1, after = 0;
       (near & needle.All) != needle.All && after < needle.Reach && next < items.size(); ++next) {
    near |= held(next);
    after += SearchedSize(items[next]);
  }
  return (near & needle.All) == needle.All;
}

bool TItemIndex::BlockMayStart(std::span<const TInline> items, size_t block,
                               const TNeedle& needle) {
  uint64_t near = Held(FBlocks[block].Filter.Bits, needle.Grams);
  if (!(near & 1))
    return false;
  size_t after = 0;
  for (size_t next = block + 1;
       (near & needle.All) != needle.All && after < needle.Reach && next < FBlocks.size(); ++next) {
    near |= Held(FBlocks[next].Filter.Bits, needle.Grams);
    for (size_t i = FBlocks[next].First; i < BlockEnd(next, items.size()) && after < needle.Reach;
         ++i)
      after += SearchedSize(items[i]);
  }
  return (near & needle.All) == needle.All;
}

size_t TItemIndex::NextMayStart(std::span<const TInline> items, size_t index,
                                const TNeedle& needle) {
  if (needle.Grams.empty())
    return index;
  if (FFilters.empty())
    FFilters.resize(items.size());
  if (FBlocks.empty())
    MakeBlocks(items);
  for (size_t block = BlockOf(index); index < items.size(); ++block) {
    const size_t end = BlockEnd(block, items.size());
    if (BlockMayStart(items, block, needle)) {
      for (; index < end; ++index) {
        if (MayStart(items, index, needle))
          return index;
      }
    }
    index = end;
  }
  return items.size();
}

}  // namespace merivo::wordproc
