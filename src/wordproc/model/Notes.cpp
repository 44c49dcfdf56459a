#include <merivo/wordproc/model/Notes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Table.h>
#include <merivo/wordproc/model/XmlTags.h>

namespace merivo::wordproc {

namespace {

void CollectStarts(const TBlock& block, std::vector<std::pair<TParagraph*, size_t>>& starts) {
  if (const TParagraph* paragraph = block.AsParagraph()) {
    const auto items = paragraph->Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (IsEntryStart(items[i]))
        starts.emplace_back(const_cast<TParagraph*>(paragraph), i);
    }
    return;
  }
  for (const auto& row : block.AsTable()->Rows()) {
    for (const auto& cell : row->Cells()) {
      for (const auto& inner : cell->Blocks())
        CollectStarts(*inner, starts);
    }
  }
}

}  // namespace

std::optional<TStoryKind> NotesOfReference(const TInline& item) {
  if (item.Kind() != TInlineKind::Character)
    return std::nullopt;
  const std::string_view xml = item.Xml();
  if (item.Text == kNoteReference) {
    if (xml.find("<w:footnoteReference") != std::string_view::npos)
      return TStoryKind::Footnotes;
    if (xml.find("<w:endnoteReference") != std::string_view::npos)
      return TStoryKind::Endnotes;
  } else if (item.Text == kCommentReference &&
             xml.find("<w:commentReference") != std::string_view::npos) {
    return TStoryKind::Comments;
  }
  return std::nullopt;
}

// The w:id attribute of a reference.
std::string IdOf(const TInline& item) {
  const std::string_view xml = item.Xml();
  const size_t at = xml.find("w:id=\"");
  if (at == std::string_view::npos)
    return {};
  const size_t from = at + 6;
  return std::string(xml.substr(from, xml.find('"', from) - from));
}

std::string WithId(std::string_view xml, const std::string& id) {
  std::string changed(xml);
  const size_t at = changed.find(" w:id=\"");
  if (at != std::string::npos) {
    const size_t from = at + 7;
    changed.replace(from, changed.find('"', from) - from, id);
  }
  return changed;
}

std::vector<std::pair<TParagraph*, size_t>> EntryStartsIn(const TBlock& block) {
  std::vector<std::pair<TParagraph*, size_t>> starts;
  CollectStarts(block, starts);
  return starts;
}

size_t EntryCount(const TStory& notes) {
  size_t count = 0;
  for (const auto& block : notes.Blocks())
    count += EntryStartsIn(*block).size();
  return count;
}

bool IsEntryStart(const TInline& item) {
  return item.Kind() == TInlineKind::Mark &&
         item.Xml().Str().compare(0, std::strlen(kEntryStart), kEntryStart) == 0;
}

std::string_view EntryTag(const TInline& item) {
  return std::string_view(item.Xml().Str()).substr(std::strlen(kEntryStart));
}

std::string EntryId(const TInline& item) {
  const std::string_view tag = EntryTag(item);
  const size_t end = tag.find('>');
  return std::string(Attribute(tag.substr(0, end), "id").value_or(""));
}

std::vector<std::string> ReferencedEntries(const TAnchor& fromIn, const TAnchor& to,
                                           TStoryKind kind) {
  std::vector<std::string> ids;
  const TAnchor from = Normalized(fromIn);
  if (!from.Leaf)
    return ids;
  const size_t start = AbsolutePosition(from);
  const size_t end = AbsolutePosition(to);
  for (TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    size_t position = AbsolutePosition(TAnchor{leaf->Shared(), 0});
    if (position >= end)
      break;
    const TParagraph* paragraph =
        leaf->Kind() == TNodeKind::Paragraph ? static_cast<const TParagraph*>(leaf) : nullptr;
    if (!paragraph)
      continue;
    for (const TInline& item : paragraph->Items()) {
      if (position >= start && position < end && NotesOfReference(item) == kind)
        ids.push_back(IdOf(item));
      position += ItemLength(item);
    }
  }
  return ids;
}

std::optional<std::pair<TAnchor, TAnchor>> EntrySpan(const TStory& notes, const std::string& id) {
  std::optional<TAnchor> start;
  for (TBlock* block = notes.First(); block; block = block->Next()) {
    const auto starts = EntryStartsIn(*block);
    if (start && !starts.empty())
      return std::pair{*start, StartOf(*block)};
    for (const auto& [paragraph, index] : starts) {
      if (!start && EntryId(paragraph->Items()[index]) == id)
        start = TAnchor{paragraph->Shared(), paragraph->ItemStart(index)};
    }
  }
  if (!start)
    return std::nullopt;
  return std::pair{*start, EndOf(notes)};
}

std::string CopyEntry(TStory& notes, const std::string& id) {
  long long largest = -1;
  TBlock* first = nullptr;
  // The entry runs from the block holding its start up to the one holding the next entry's
  // start; just that block where it holds another entry's start too.
  TBlock* after = nullptr;
  for (TBlock* block = notes.First(); block; block = block->Next()) {
    const auto starts = EntryStartsIn(*block);
    for (const auto& [paragraph, index] : starts) {
      const std::string entry = EntryId(paragraph->Items()[index]);
      largest = std::max(largest, std::atoll(entry.c_str()));
      if (!first && entry == id)
        first = block;
    }
    if (first && !after && !starts.empty() && (block != first || starts.size() > 1))
      after = block == first ? block->Next() : block;
  }
  if (!first)
    return "";
  std::vector<TNodePtr<TBlock>> copies;
  for (TBlock* block = first; block && block != after; block = block->Next())
    copies.push_back(block->Clone());
  // The copy's start mark takes the new id; another entry's start in its first block goes.
  const std::string newId = std::to_string(largest + 1);
  const auto starts = EntryStartsIn(*copies.front());
  for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
    TParagraph& paragraph = *start->first;
    std::vector<TInline> items(paragraph.Items().begin(), paragraph.Items().end());
    const auto at = items.begin() + static_cast<std::ptrdiff_t>(start->second);
    if (EntryId(*at) == id) {
      *at = TInline{TInlineKind::Mark, {}, {}, WithId(at->Xml().Str(), newId)};
    } else {
      items.erase(at);
    }
    paragraph.SetItems(std::move(items));
  }
  for (TNodePtr<TBlock>& copy : copies)
    notes.Insert(nullptr, std::move(copy));
  notes.EnsureTrailingParagraph();
  if (TDocument* document = notes.Document())
    document->ShapesChanged();
  return newId;
}

bool RemoveEntry(TStory& notes, const std::string& id) {
  TBlock* first = nullptr;
  for (TBlock* block = notes.First(); block && !first; block = block->Next()) {
    const auto starts = EntryStartsIn(*block);
    for (const auto& [paragraph, index] : starts) {
      if (EntryId(paragraph->Items()[index]) != id)
        continue;
      if (starts.size() > 1) {
        // Another entry's text shares the block: only this entry's mark goes.
        std::vector<TInline> items(paragraph->Items().begin(), paragraph->Items().end());
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        paragraph->SetItems(std::move(items));
        return true;
      }
      first = block;
    }
  }
  if (!first)
    return false;
  for (TBlock* block = first; block;) {
    TBlock* next = block->Next();
    if (block != first && !EntryStartsIn(*block).empty())
      break;
    notes.Remove(*block);
    block = next;
  }
  notes.EnsureTrailingParagraph();
  // Shapes of the document may have gone with the blocks.
  if (TDocument* document = notes.Document())
    document->ShapesChanged();
  return true;
}

}  // namespace merivo::wordproc
