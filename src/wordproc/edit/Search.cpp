#include <merivo/wordproc/edit/Search.h>

#include <algorithm>
#include <string_view>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/TextIndex.h>

namespace merivo::wordproc {

namespace {

TAnchor At(const TNode& leaf, size_t offset) {
  return TAnchor{leaf.Shared(), offset};
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
}

char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The searched text of items, made in scratch (see SearchedText).
std::string_view SearchedItems(std::span<const TInline> items, bool asciiSearch,
                               std::string& scratch) {
  scratch.clear();
  for (const auto& item : items)
    AppendSearched(item, asciiSearch, scratch);
  return scratch;
}

// The text of a paragraph as a search compares it with the searched text in upper case.
// For a searched text in ASCII that is the paragraph's own text, whose ASCII letters the
// comparisons fold as they go: no other character folds to an ASCII one, so nothing is
// copied or folded in advance. For any other searched text it is the text in upper case,
// made in scratch. Either way it has the paragraph's characters, those that never match
// text as kNoMatch; offsets into it are bytes.
inline std::string_view SearchedText(const TParagraph& paragraph, bool asciiSearch,
                                     std::string& scratch) {
  const auto items = paragraph.Items();
  if (asciiSearch && items.size() == 1 && items.front().Kind() == TInlineKind::Text)
    return items.front().Text;
  return SearchedItems(items, asciiSearch, scratch);
}

// The character offset of a byte offset of a paragraph's searched text.
size_t CharsBefore(std::string_view text, size_t bytes) {
  return CharCount(text.substr(0, bytes));
}

// Whether text (folded as it is compared) equals upper.
bool SameFolded(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size())
    return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (FoldAscii(text[i]) != upper[i])
      return false;
  }
  return true;
}

// The first position at or after from where upper stands in text (folded as it is
// compared), or npos.
size_t FindFolded(std::string_view text, std::string_view upper, size_t from) {
  if (upper.size() > text.size())
    return std::string_view::npos;
  const size_t last = text.size() - upper.size();
  const char first = upper.front();
  const bool letter = first >= 'A' && first <= 'Z';
  const char lower = letter ? static_cast<char>(first - 'A' + 'a') : first;
  for (size_t at = from; at <= last;) {
    // The next place where the first character stands, in either case.
    size_t next = text.find(first, at);
    if (letter)
      next = std::min(next, text.find(lower, at));
    if (next == std::string_view::npos || next > last)
      return std::string_view::npos;
    if (SameFolded(text.substr(next + 1, upper.size() - 1), upper.substr(1)))
      return next;
    at = next + 1;
  }
  return std::string_view::npos;
}

// Calls found with the character offset of each hit of upper in a paragraph of many items
// at or after start, left to right and not overlapping, for as long as it returns true.
// The index tells the items where a hit may start; the text is looked at there alone, from
// the item's start to as far as a hit that starts in it can reach.
template <class TFound>
void HitsInLongParagraph(const TParagraph& paragraph, TItemIndex& index, size_t start,
                         std::string_view upper, bool asciiSearch, std::string& scratch,
                         TFound found) {
  const std::span<const TInline> items = paragraph.Items();
  const TNeedle needle(upper);
  size_t item = paragraph.ItemFrom(start);
  // Bytes of searched text, from the item on, where no hit may start.
  size_t skip = 0;
  if (item < items.size() && start > index.Start(item) && MatchesAsText(items[item]))
    skip = ByteOffset(items[item].Text, start - index.Start(item));
  for (; item < items.size(); ++item) {
    if (skip == 0) {
      item = index.NextMayStart(items, item, needle);
      if (item == items.size())
        break;
    }
    const size_t own = SearchedSize(items[item]);
    const size_t from = std::min(skip, own);
    skip -= from;
    if (from == own || !index.MayStart(items, item, needle))
      continue;
    scratch.clear();
    AppendSearched(items[item], asciiSearch, scratch);
    for (size_t next = item + 1; next < items.size() && scratch.size() < own + upper.size() - 1;
         ++next)
      AppendSearched(items[next], asciiSearch, scratch);
    for (size_t at = FindFolded(scratch, upper, from); at != std::string_view::npos && at < own;) {
      if (!found(index.Start(item) + CharsBefore(scratch, at)))
        return;
      const size_t end = at + upper.size();
      if (end >= own) {
        skip = end - own;
        break;
      }
      at = FindFolded(scratch, upper, end);
    }
  }
}

// The character offset of the first hit of upper in a paragraph at or after start, or
// npos. A paragraph of many items is searched through the filters of its items when a
// whole search has made them, else a window of its text at a time from the item holding
// the start on, so that a search costs the distance to the hit.
size_t FindInText(const TParagraph& paragraph, size_t start, std::string_view upper,
                  bool asciiSearch, std::string& scratch) {
  if (paragraph.Items().size() <= TParagraph::kFewItems) {
    const std::string_view searched = SearchedText(paragraph, asciiSearch, scratch);
    const size_t at = FindFolded(searched, upper, start > 0 ? ByteOffset(searched, start) : 0);
    return at == std::string_view::npos ? at : CharsBefore(searched, at);
  }
  TItemIndex* index = paragraph.LongIndex();
  if (index->Filtered()) {
    size_t hit = std::string_view::npos;
    HitsInLongParagraph(paragraph, *index, start, upper, asciiSearch, scratch, [&](size_t at) {
      hit = at;
      return false;
    });
    return hit;
  }
  // What lies behind the last bytes that could begin a hit is let go on the way.
  constexpr size_t kWindow = 4096;
  const std::span<const TInline> items = paragraph.Items();
  size_t item = paragraph.ItemFrom(start);
  size_t base = index->Start(item);
  scratch.clear();
  size_t from = 0;
  bool first = true;
  while (item < items.size()) {
    for (; item < items.size() && scratch.size() < kWindow; ++item)
      AppendSearched(items[item], asciiSearch, scratch);
    if (first) {
      from = ByteOffset(scratch, start - base);
      first = false;
    }
    const size_t at = FindFolded(scratch, upper, from);
    if (at != std::string_view::npos)
      return base + CharsBefore(scratch, at);
    const size_t keep = std::max(from, scratch.size() - std::min(scratch.size(), upper.size() - 1));
    base += CharsBefore(scratch, keep);
    scratch.erase(0, keep);
    from = 0;
  }
  return std::string_view::npos;
}

std::vector<std::string> SplitOnMarks(const std::string& upper) {
  std::vector<std::string> parts(1);
  for (char c : upper) {
    if (c == '\r') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// A hit of a text holding paragraph marks that starts in `paragraph` at or after `from`.
// parts: the text split at its marks (at least two parts).
std::optional<THit> MatchAcrossMarks(const TParagraph& paragraph, size_t from,
                                     const std::vector<std::string>& parts, bool asciiSearch,
                                     std::vector<const TNode*>& covered) {
  const std::string& head = parts.front();
  std::string scratch;
  const std::string_view text = SearchedText(paragraph, asciiSearch, scratch);
  if (paragraph.EndsCell() || head.size() > text.size())
    return std::nullopt;
  if (!SameFolded(text.substr(text.size() - head.size()), head))
    return std::nullopt;
  const size_t start = paragraph.TextLength() - CharCount(head);
  if (start < from)
    return std::nullopt;
  covered.assign(1, &paragraph);
  const TParagraph* current = &paragraph;
  for (size_t i = 1; i < parts.size(); ++i) {
    const bool lastPart = i + 1 == parts.size();
    if (lastPart && parts[i].empty())
      return THit{At(paragraph, start), At(*current, current->Length())};
    const TBlock* next = current->Next();
    const TParagraph* nextParagraph = next ? next->AsParagraph() : nullptr;
    if (!nextParagraph)
      return std::nullopt;
    const std::string_view nextText = SearchedText(*nextParagraph, asciiSearch, scratch);
    if (lastPart) {
      if (!SameFolded(nextText.substr(0, parts[i].size()), parts[i]))
        return std::nullopt;
      return THit{At(paragraph, start), At(*nextParagraph, CharCount(parts[i]))};
    }
    if (!SameFolded(nextText, parts[i]) || nextParagraph->EndsCell())
      return std::nullopt;
    current = nextParagraph;
    covered.push_back(current);
  }
  return std::nullopt;
}

// Whether a hit ends at or before the limit, given the leaves whose marks it covers.
bool WithinLimit(const THit& hit, const std::vector<const TNode*>& covered, const TAnchor* limit) {
  if (!limit)
    return true;
  for (const TNode* leaf : covered) {
    if (leaf == limit->Leaf.get())
      return false;
  }
  const TAnchor end = Normalized(hit.To);
  if (end.Leaf == limit->Leaf)
    return end.Offset <= limit->Offset;
  return true;
}

// The first hit of upper (at least a gram long, without marks) in the paragraphs the
// story's index names, at or after from (the start of a leaf, at fromPosition) and ending
// at or before the limit (null: the story's end). Positions are reckoned only for the
// paragraphs that hold the text: reckoning one far off would cost the distance.
std::optional<THit> FindThroughIndex(TStory& story, TTextIndex& index, const TAnchor& from,
                                     const TAnchor* limit, std::string_view upper, bool asciiSearch,
                                     std::string& scratch) {
  const size_t fromPosition = AbsolutePosition(from);
  std::optional<THit> first;
  size_t firstPosition = 0;
  for (const TParagraph* paragraph : index.Candidates(upper)) {
    const size_t hit = FindInText(*paragraph, 0, upper, asciiSearch, scratch);
    if (hit == std::string::npos)
      continue;
    const size_t start = AbsolutePosition(At(*paragraph, 0));
    if (start < fromPosition || (first && start + hit >= firstPosition))
      continue;
    first = THit{At(*paragraph, hit), At(*paragraph, hit + CharCount(upper))};
    firstPosition = start + hit;
  }
  if (!first)
    return std::nullopt;
  // A limit in the last leaf (the whole story selected) is where it lies from the end.
  const TNode* last = LastLeaf(story);
  const size_t limitPosition = !limit ? story.Length()
                               : limit->Leaf.get() == last
                                   ? story.Length() - last->Length() + limit->Offset
                                   : AbsolutePosition(*limit);
  if (firstPosition + CharCount(upper) > limitPosition)
    return std::nullopt;
  return first;
}

}  // namespace

std::optional<THit> FindForward(const TAnchor& from, const TAnchor* limitIn,
                                const std::string& text) {
  if (text.empty() || text.find('\x07') != std::string::npos || !from.Leaf)
    return std::nullopt;
  const std::string upper = UpperCase(TInsertable(text).Text());
  if (const TStory* story = from.Leaf->Story(); story && !story->Counts().MayHold(upper))
    return std::nullopt;
  std::optional<TAnchor> limitStore;
  if (limitIn)
    limitStore = Normalized(*limitIn);
  const TAnchor* limit = limitStore ? &*limitStore : nullptr;
  const bool acrossMarks = upper.find('\r') != std::string::npos;
  const std::vector<std::string> parts =
      acrossMarks ? SplitOnMarks(upper) : std::vector<std::string>{};
  const bool asciiSearch = IsAscii(upper);
  std::vector<const TNode*> covered;
  std::string scratch;
  // A search that has not met its text within the first paragraphs goes on through the
  // story's index, where the story keeps one, so that finding a text far off (or nowhere)
  // costs the paragraphs that may hold it rather than the story.
  constexpr size_t kLeavesBeforeIndex = 64;
  bool mayUseIndex = !acrossMarks && upper.size() >= TTextIndex::kGram;
  size_t leaves = 0;

  for (const TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    if (mayUseIndex && ++leaves > kLeavesBeforeIndex) {
      // Asked once: without an index yet, the rest of the story is searched leaf by leaf.
      mayUseIndex = false;
      TStory* story = leaf->Story();
      if (TTextIndex* index = story ? story->IndexForSearch() : nullptr)
        return FindThroughIndex(*story, *index, At(*leaf, 0), limit, upper, asciiSearch, scratch);
    }
    const bool atLimit = limit && leaf == limit->Leaf.get();
    if (leaf->Kind() == TNodeKind::Paragraph) {
      const TParagraph& paragraph = static_cast<const TParagraph&>(*leaf);
      const size_t start = leaf == from.Leaf.get() ? from.Offset : 0;
      if (!acrossMarks) {
        const size_t end =
            atLimit ? std::min(limit->Offset, paragraph.TextLength()) : paragraph.TextLength();
        const size_t hit = FindInText(paragraph, start, upper, asciiSearch, scratch);
        if (hit != std::string::npos) {
          const size_t hitEnd = hit + CharCount(upper);
          if (hitEnd <= end)
            return THit{At(paragraph, hit), At(paragraph, hitEnd)};
        }
      } else if (start <= paragraph.TextLength()) {
        if (auto hit = MatchAcrossMarks(paragraph, start, parts, asciiSearch, covered)) {
          if (WithinLimit(*hit, covered, limit))
            return hit;
        }
      }
    }
    if (atLimit)
      break;
  }
  return std::nullopt;
}

namespace {

// The occurrences of a text in upper case (without paragraph marks) in one paragraph,
// left to right, appended to hits; start: the paragraph's absolute position, when known.
void FindInParagraph(const TParagraph& paragraph, std::string_view upper, bool asciiSearch,
                     size_t start, std::string& scratch, std::vector<THit>& hits) {
  const size_t length = CharCount(upper);
  if (paragraph.Items().size() > TParagraph::kFewItems) {
    TItemIndex* index = paragraph.LongIndex();
    index->SearchedWhole();
    HitsInLongParagraph(paragraph, *index, 0, upper, asciiSearch, scratch, [&](size_t at) {
      hits.push_back(THit{At(paragraph, at), At(paragraph, at + length), start + at});
      return true;
    });
    return;
  }
  const std::string_view haystack = SearchedText(paragraph, asciiSearch, scratch);
  size_t bytes = 0;
  size_t chars = 0;
  for (size_t at = FindFolded(haystack, upper, 0); at != std::string::npos;
       at = FindFolded(haystack, upper, at + upper.size())) {
    chars += CharCount(haystack.substr(bytes, at - bytes));
    bytes = at;
    hits.push_back(THit{At(paragraph, chars), At(paragraph, chars + length), start + chars});
  }
}

}  // namespace

std::vector<THit> FindAll(const TStory& story, const std::string& text) {
  std::vector<THit> hits;
  if (text.empty() || text.find('\x07') != std::string::npos)
    return hits;
  const std::string upper = UpperCase(TInsertable(text).Text());
  if (!story.Counts().MayHold(upper))
    return hits;
  if (upper.find('\r') != std::string::npos) {
    TAnchor from = StartOf(story);
    while (auto hit = FindForward(from, nullptr, text)) {
      hit->Position = AbsolutePosition(hit->From);
      from = Normalized(hit->To);
      hits.push_back(*hit);
      if (from.Leaf == hit->From.Leaf && from.Offset == hit->From.Offset)
        break;
    }
    return hits;
  }
  size_t leafStart = 0;
  const bool asciiSearch = IsAscii(upper);
  std::string scratch;
  for (const TNode* leaf = FirstLeaf(story); leaf; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph) {
      FindInParagraph(static_cast<const TParagraph&>(*leaf), upper, asciiSearch, leafStart, scratch,
                      hits);
    }
    leafStart += leaf->Length();
  }
  return hits;
}

namespace {

// The occurrences of a text in a story, each paragraph's left to right. A story searched
// whole often enough answers from its index, which names the paragraphs that can hold the
// text: their hits come in no particular order of the paragraphs, without positions.
std::vector<THit> Occurrences(TStory& story, const std::string& text, bool& positions) {
  positions = true;
  const std::string upper = UpperCase(TInsertable(text).Text());
  if (!story.Counts().MayHold(upper))
    return {};
  if (upper.size() < TTextIndex::kGram || upper.find_first_of("\r\x07") != std::string::npos)
    return FindAll(story, text);
  TTextIndex* index = story.IndexForSearch();
  if (!index)
    return FindAll(story, text);
  positions = false;
  std::vector<THit> hits;
  const bool asciiSearch = IsAscii(upper);
  std::string scratch;
  for (const TParagraph* paragraph : index->Candidates(upper))
    FindInParagraph(*paragraph, upper, asciiSearch, 0, scratch, hits);
  return hits;
}

// Where a position of a story goes when the hits, of the given length, are replaced by
// text of another: on by the change of each hit before it, or to the start of the hit it
// lies inside.
size_t MovedPosition(std::vector<THit>& hits, bool positions, size_t position, size_t length,
                     size_t replacementLength) {
  if (position == 0)
    return 0;
  if (!positions) {
    for (THit& hit : hits)
      hit.Position = AbsolutePosition(hit.From);
    std::sort(hits.begin(), hits.end(),
              [](const THit& a, const THit& b) { return a.Position < b.Position; });
  }
  const auto change =
      static_cast<std::ptrdiff_t>(replacementLength) - static_cast<std::ptrdiff_t>(length);
  std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(position);
  for (const THit& hit : hits) {
    if (hit.Position >= position)
      break;
    if (hit.Position + length > position) {
      // The position lay inside a replaced occurrence: it goes to where that began.
      return hit.Position + static_cast<size_t>(moved - static_cast<std::ptrdiff_t>(position));
    }
    moved += change;
  }
  return static_cast<size_t>(moved);
}

}  // namespace

TAnchor ReplaceAllBetween(const TAnchor& fromIn, const TAnchor& to, const std::string& text,
                          const std::string& replacement) {
  const TAnchor from = Normalized(fromIn);
  std::vector<THit> hits;
  for (TAnchor at = from; auto hit = FindForward(at, &to, text);) {
    at = Normalized(hit->To);
    hits.push_back(*std::move(hit));
  }
  if (hits.empty())
    return {};
  // A hit that begins where the span does is replaced with the span's start inside it.
  const TStory& story = *from.Leaf->Story();
  const size_t start = AbsolutePosition(from);
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    ReplaceSpan(it->From, it->To, replacement);
  return AnchorWithin(story, start);
}

size_t ReplaceAll(TStory& story, const std::string& text, const std::string& replacement,
                  size_t& position) {
  if (text.empty() || text.find('\x07') != std::string::npos)
    return 0;
  bool positions = true;
  std::vector<THit> hits = Occurrences(story, text, positions);
  if (hits.empty())
    return 0;
  position = MovedPosition(hits, positions, position, CharCount(TInsertable(text).Text()),
                           InsertedLength(replacement));
  const bool acrossMarks = text.find('\r') != std::string::npos;
  const bool breaks = replacement.find_first_of("\r\n") != std::string::npos;
  if (!acrossMarks && !breaks) {
    // One pass per paragraph over all its occurrences.
    const TInsertable insertable(replacement);
    size_t i = 0;
    while (i < hits.size()) {
      TParagraph& paragraph = *hits[i].From.Paragraph();
      std::vector<TTextSpan> spans;
      for (; i < hits.size() && hits[i].From.Leaf.get() == &paragraph; ++i) {
        spans.push_back({hits[i].From.Offset, hits[i].To.Offset});
      }
      ReplaceInParagraph(paragraph, spans, insertable.Text());
    }
    return hits.size();
  }
  // From the last occurrence of each paragraph back, so that those before keep their place.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    ReplaceSpan(it->From, it->To, replacement);
  return hits.size();
}

}  // namespace merivo::wordproc
