#include "wordproc/edit/Search.h"

#include <map>

#include "framework/SysUtils.h"
#include "wordproc/edit/TextEdit.h"
#include "wordproc/model/Paragraph.h"

namespace merivo::wordproc {

namespace {

TAnchor At(const TNode& leaf, size_t offset) {
  return TAnchor{leaf.Shared(), offset};
}

// The paragraph's text in upper case, made in scratch: a search reuses one buffer from
// paragraph to paragraph and leaves no copies behind. ASCII text, by far the most common,
// is folded here without the general routine's decoding.
const std::string& UpperTextOf(const TParagraph& paragraph, std::string& scratch) {
  scratch.clear();
  for (const auto& item : paragraph.Items())
    scratch += item.Text;
  for (char& c : scratch) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      scratch = UpperCase(scratch);
      break;
    }
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return scratch;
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
                                     const std::vector<std::string>& parts,
                                     std::vector<const TNode*>& covered) {
  const std::string& head = parts.front();
  std::string scratch;
  const std::string& upper = UpperTextOf(paragraph, scratch);
  if (paragraph.EndsCell() || head.size() > upper.size())
    return std::nullopt;
  const size_t start = upper.size() - head.size();
  if (start < from || upper.compare(start, head.size(), head) != 0)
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
    const std::string& text = UpperTextOf(*nextParagraph, scratch);
    if (lastPart) {
      if (text.compare(0, parts[i].size(), parts[i]) != 0)
        return std::nullopt;
      return THit{At(paragraph, start), At(*nextParagraph, parts[i].size())};
    }
    if (text != parts[i] || nextParagraph->EndsCell())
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

}  // namespace

std::optional<THit> FindForward(const TAnchor& from, const TAnchor* limitIn,
                                const std::string& text) {
  if (text.empty() || text.find('\x07') != std::string::npos || !from.Leaf)
    return std::nullopt;
  const std::string upper = UpperCase(text);
  std::optional<TAnchor> limitStore;
  if (limitIn)
    limitStore = Normalized(*limitIn);
  const TAnchor* limit = limitStore ? &*limitStore : nullptr;
  const bool acrossMarks = upper.find('\r') != std::string::npos;
  const std::vector<std::string> parts =
      acrossMarks ? SplitOnMarks(upper) : std::vector<std::string>{};
  std::vector<const TNode*> covered;
  std::string scratch;

  for (const TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    const bool atLimit = limit && leaf == limit->Leaf.get();
    if (leaf->Kind() == TNodeKind::Paragraph) {
      const TParagraph& paragraph = static_cast<const TParagraph&>(*leaf);
      const size_t start = leaf == from.Leaf.get() ? from.Offset : 0;
      if (!acrossMarks) {
        const size_t end =
            atLimit ? std::min(limit->Offset, paragraph.TextLength()) : paragraph.TextLength();
        const size_t at = UpperTextOf(paragraph, scratch).find(upper, start);
        if (at != std::string::npos && at + upper.size() <= end) {
          return THit{At(paragraph, at), At(paragraph, at + upper.size())};
        }
      } else if (start <= paragraph.TextLength()) {
        if (auto hit = MatchAcrossMarks(paragraph, start, parts, covered)) {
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

std::vector<THit> FindAll(const TStory& story, const std::string& text) {
  std::vector<THit> hits;
  if (text.empty() || text.find('\x07') != std::string::npos)
    return hits;
  const std::string upper = UpperCase(text);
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
  std::string scratch;
  for (const TNode* leaf = FirstLeaf(story); leaf; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph) {
      const TParagraph& paragraph = static_cast<const TParagraph&>(*leaf);
      const std::string& haystack = UpperTextOf(paragraph, scratch);
      for (size_t at = haystack.find(upper); at != std::string::npos;
           at = haystack.find(upper, at + upper.size())) {
        hits.push_back(THit{At(paragraph, at), At(paragraph, at + upper.size()), leafStart + at});
      }
    }
    leafStart += leaf->Length();
  }
  return hits;
}

std::vector<THit> ReplaceAll(TStory& story, const std::string& text,
                             const std::string& replacement) {
  std::vector<THit> hits = FindAll(story, text);
  if (hits.empty())
    return hits;
  const bool acrossMarks = text.find('\r') != std::string::npos;
  const bool breaks = replacement.find_first_of("\r\n") != std::string::npos;
  if (!acrossMarks && !breaks) {
    // One pass per paragraph over all its occurrences.
    size_t i = 0;
    while (i < hits.size()) {
      TParagraph& paragraph = *hits[i].From.Paragraph();
      std::vector<TTextSpan> spans;
      for (; i < hits.size() && hits[i].From.Leaf.get() == &paragraph; ++i) {
        spans.push_back({hits[i].From.Offset, hits[i].To.Offset});
      }
      ReplaceInParagraph(paragraph, spans, replacement);
    }
    return hits;
  }
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    ReplaceSpan(it->From, it->To, replacement);
  return hits;
}

}  // namespace merivo::wordproc
