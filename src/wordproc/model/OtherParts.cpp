/*
 * Keeps the stories of a document that stand beside its main text: headers and footers in a list,
 * reached through relationship ids that map to list positions, and one slot for each kind of
 * notes. New stories are created with the current document, and AttachTo moves the existing ones
 * to another. Because ids hold positions, the order of the header and footer list must not change.
 */
#include <merivo/wordproc/model/OtherParts.h>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/model/NodeMemory.h>

namespace merivo::wordproc {

size_t TOtherParts::NotesIndex(TStoryKind kind) {
  switch (kind) {
    case TStoryKind::Footnotes:
      return 0;
    case TStoryKind::Endnotes:
      return 1;
    case TStoryKind::Comments:
      return 2;
    default:
      throw Exception("not a kind of notes story");
  }
}

TStory& TOtherParts::AddHeaderFooter(TStoryKind kind) {
  auto story = NewNode<TStory>(FDocument, kind);
  FHeaderFooters.push_back(story);
  return *story;
}

// Several ids may name one story, and a known id is pointed at the new one; a story that is not in
// the list leaves the map as it was.
void TOtherParts::NameHeaderFooter(std::string relationshipId, const TStory& story) {
  for (size_t i = 0; i < FHeaderFooters.size(); ++i) {
    if (FHeaderFooters[i].get() == &story)
      FById[std::move(relationshipId)] = i;
  }
}

TStory* TOtherParts::HeaderFooterById(const std::string& relationshipId) const {
  const auto it = FById.find(relationshipId);
  return it == FById.end() ? nullptr : FHeaderFooters[it->second].get();
}

std::vector<std::string> TOtherParts::HeaderFooterIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, index] : FById)
    ids.push_back(id);
  return ids;
}

std::string TOtherParts::CopyHeaderFooter(const TStory& story) {
  std::string id;
  // With two named stories the first try is rIdMerivoHF3; the number rises until neither the named
  // stories nor the other relationship ids use it.
  for (size_t n = FById.size() + 1;; ++n) {
    id = "rIdMerivoHF" + std::to_string(n);
    if (!FById.contains(id) && !FRelationshipIds.contains(id))
      break;
  }
  TNodePtr<TStory> copy = story.Clone();
  TStorySource source = story.Source();
  // A copy of a copy keeps the CopyOf it inherited, so it still names the first source part and
  // not the copy between.
  if (source.CopyOf.empty())
    source.CopyOf = source.Part;
  source.Part.clear();
  source.Digest = 0;
  copy->SetSource(std::move(source));
  copy->FDocument = FDocument;
  // The size before the push is the position the copy is about to take.
  FById[id] = FHeaderFooters.size();
  FHeaderFooters.push_back(std::move(copy));
  return id;
}

TStory* TOtherParts::Notes(TStoryKind kind) const {
  return FNotes[NotesIndex(kind)].get();
}

TStory& TOtherParts::AddNotes(TStoryKind kind) {
  auto& slot = FNotes[NotesIndex(kind)];
  // A story already in the slot is replaced, and the list's share in it released.
  slot = NewNode<TStory>(FDocument, kind);
  return *slot;
}

std::vector<TStory*> TOtherParts::Stories() const {
  std::vector<TStory*> stories;
  for (const auto& story : FHeaderFooters)
    stories.push_back(story.get());
  for (const auto& story : FNotes) {
    if (story)
      stories.push_back(story.get());
  }
  return stories;
}

std::shared_ptr<TOtherParts> TOtherParts::Clone() const {
  auto copy = std::make_shared<TOtherParts>();
  for (const auto& story : FHeaderFooters)
    copy->FHeaderFooters.push_back(story->Clone());
  // The positions stay valid because the stories were cloned in the same order. The document is
  // not carried over; AttachTo sets it.
  copy->FById = FById;
  copy->FRelationshipIds = FRelationshipIds;
  for (size_t i = 0; i < std::size(FNotes); ++i) {
    if (FNotes[i])
      copy->FNotes[i] = FNotes[i]->Clone();
  }
  copy->FProperties = FProperties;
  copy->FDefinitions = FDefinitions;
  return copy;
}

void TOtherParts::AttachTo(TDocument* document) {
  FDocument = document;
  for (TStory* story : Stories())
    story->FDocument = document;
}

}  // namespace merivo::wordproc
