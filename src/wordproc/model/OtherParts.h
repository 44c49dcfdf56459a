#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <merivo/wordproc/model/AddedDefinitions.h>
#include <merivo/wordproc/model/Properties.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

// What a document holds besides its main story: the header and footer stories (one per
// part, however many sections show it), the stories of the footnotes, endnotes and
// comments, the document's properties and the definitions content made here added. A Copy of a
// whole main story takes a copy of them along, so that they reach the document it is pasted into.
class TOtherParts {
 public:
  TOtherParts() = default;
  TOtherParts(TOtherParts&&) = default;
  TOtherParts& operator=(TOtherParts&&) = default;

  // Header and footer stories in the order they were added.
  const std::vector<TNodePtr<TStory>>& HeaderFooters() const { return FHeaderFooters; }
  // Construction: a new header (kind Header) or footer (Footer) story.
  TStory& AddHeaderFooter(TStoryKind kind);
  // Sections name their headers and footers by relationship ids; several ids may name
  // one story.
  void NameHeaderFooter(std::string relationshipId, const TStory& story);
  TStory* HeaderFooterById(const std::string& relationshipId) const;
  // The relationship ids that name header and footer stories.
  std::vector<std::string> HeaderFooterIds() const;
  // A copy of a header or footer story, named by a new relationship id, which it returns.
  std::string CopyHeaderFooter(const TStory& story);

  // The relationship ids of the main part as read, so that new ones differ from them.
  void SetRelationshipIds(std::set<std::string> ids) { FRelationshipIds = std::move(ids); }

  // The footnotes, endnotes or comments story; null when the document has none.
  TStory* Notes(TStoryKind kind) const;
  TStory& AddNotes(TStoryKind kind);

  TDocumentProperties& Properties() { return FProperties; }
  const TDocumentProperties& Properties() const { return FProperties; }

  // The styles and lists that content made in this layer uses.
  TAddedDefinitions& Definitions() { return FDefinitions; }
  const TAddedDefinitions& Definitions() const { return FDefinitions; }

  // Every story held here: the headers and footers, then the notes stories.
  std::vector<TStory*> Stories() const;

  // A deep copy whose stories belong to no document.
  std::shared_ptr<TOtherParts> Clone() const;
  // Makes every story belong to the document (null: to none).
  void AttachTo(TDocument* document);

 private:
  static size_t NotesIndex(TStoryKind kind);

  TDocument* FDocument = nullptr;
  std::set<std::string> FRelationshipIds;
  std::vector<TNodePtr<TStory>> FHeaderFooters;
  std::map<std::string, size_t> FById;  // relationship id -> index in FHeaderFooters
  TNodePtr<TStory> FNotes[3];
  TDocumentProperties FProperties;
  TAddedDefinitions FDefinitions;
};

}  // namespace merivo::wordproc
