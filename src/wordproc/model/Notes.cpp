/*
 * Finds the entries of a notes story by their start marks, and removes an entry by its id.
 * Counting and removal both rest on one recursive walk that collects the marks of a block in
 * document order. Nothing is cached, so collected item indexes hold only until the paragraph's
 * items change.
 */
#include <merivo/wordproc/model/Notes.h>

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
  // A block that is no paragraph is taken to be a table; its cells may hold further tables, hence
  // the recursion.
  for (const auto& row : block.AsTable()->Rows()) {
    for (const auto& cell : row->Cells()) {
      for (const auto& inner : cell->Blocks())
        CollectStarts(*inner, starts);
    }
  }
}

}  // namespace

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
  // The item must have passed IsEntryStart: substr throws when the XML is shorter than the prefix.
  return std::string_view(item.Xml().Str()).substr(std::strlen(kEntryStart));
}

std::string EntryId(const TInline& item) {
  const std::string_view tag = EntryTag(item);
  const size_t end = tag.find('>');
  // Without a '>' end is npos and the whole tag is searched; a missing id gives an empty string.
  return std::string(Attribute(tag.substr(0, end), "id").value_or(""));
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
        // The indexes in starts are stale from here on, so the search ends at once.
        paragraph->SetItems(std::move(items));
        return true;
      }
      first = block;
    }
  }
  if (!first)
    return false;
  for (TBlock* block = first; block;) {
    // Read before the removal, which detaches the block and may drop its last share.
    TBlock* next = block->Next();
    // The first block holds the removed entry's own mark, so only later blocks can end the run.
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
