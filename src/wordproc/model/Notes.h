#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

// A notes story (the footnotes, the endnotes or the comments of a document) holds its
// entries one after the other. An entry begins where a zero-length mark (TInlineKind::Mark)
// stands whose XML is kEntryStart followed by the entry's start tag as the file had it
// (w:footnote, w:endnote or w:comment with its attributes); it runs up to the block that
// holds the next entry's start. The mark stays when the text around it is deleted.
inline constexpr const char* kEntryStart = "<!--merivo:entry-->";

bool IsEntryStart(const TInline& item);
// The start tag of an entry's start mark and its w:id.
std::string_view EntryTag(const TInline& item);
std::string EntryId(const TInline& item);

// The entry start marks of a block (its tables' cells included), in order, by paragraph
// and item index.
std::vector<std::pair<TParagraph*, size_t>> EntryStartsIn(const TBlock& block);

// How many entries a notes story holds.
size_t EntryCount(const TStory& notes);

// Removes the entry with the given id from a notes story: the blocks from the one holding
// its start up to the next entry's. A block that also holds another entry's start stays,
// without this entry's mark. Returns whether the story had the entry.
bool RemoveEntry(TStory& notes, const std::string& id);

}  // namespace merivo::wordproc
