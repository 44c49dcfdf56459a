/*
 * Works out which inline items an edit may take from a range, and which notes go with them.
 * Construction walks the range and pairs field starts with ends, leaving the unpaired ones in
 * FSplit. The edit then asks Takes about each item, and calls NotesDone last. Items are known by
 * address, so the questions must come before the paragraph's items are replaced, and with the
 * items themselves, not copies.
 */
#include <merivo/wordproc/edit/Removal.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

// The kind of notes story that a reference's note or comment stands in.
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

TDocument* DocumentOf(const TNode* node) {
  const TStory* story = node ? node->Story() : nullptr;
  return story ? story->Document() : nullptr;
}

}  // namespace

TRemoval::TRemoval(const TAnchor& from, const TAnchor& to)
    : FDocument(DocumentOf(from.Leaf.get())) {
  // Fields stay open from one paragraph to the next, so a field that spans several of them inside
  // the range still counts as whole.
  for (const TNode* leaf = from.Leaf.get(); leaf; leaf = NextLeaf(*leaf)) {
    if (leaf->Kind() == TNodeKind::Paragraph) {
      const size_t a = leaf == from.Leaf.get() ? from.Offset : 0;
      const size_t b = leaf == to.Leaf.get() ? to.Offset : leaf->Length();
      Cover(static_cast<const TParagraph&>(*leaf), a, b);
    }
    if (leaf == to.Leaf.get())
      break;
  }
  Close();
}

TRemoval::TRemoval(const TParagraph& paragraph, const std::vector<TTextSpan>& spans)
    : FDocument(DocumentOf(&paragraph)) {
  for (const TTextSpan& span : spans) {
    Cover(paragraph, span.From, span.To);
    // Closed after each span, because the text between spans stays: a field starting in one span
    // and ending in the next is split.
    Close();
  }
}

void TRemoval::Cover(const TParagraph& paragraph, size_t from, size_t to) {
  const auto items = paragraph.Items();
  size_t i = paragraph.ItemFrom(from);
  for (size_t start = paragraph.ItemStart(i); i < items.size() && start < to;
       start += ItemLength(items[i++])) {
    const TInline& item = items[i];
    // The first item may begin before the range.
    if (start < from || item.Kind() != TInlineKind::Character)
      continue;
    // A field's end ends the innermost field open.
    if (item.Text == kFieldStart) {
      FOpen.push_back(&item);
    } else if (item.Text == kFieldEnd) {
      // With no start open, the partner lies before the range. For two starts and one end, the end
      // pairs with the second start and the first is left for Close.
      if (FOpen.empty()) {
        FSplit.push_back(&item);
      } else {
        FOpen.pop_back();
      }
    }
  }
}

void TRemoval::Close() {
  FSplit.insert(FSplit.end(), FOpen.begin(), FOpen.end());
  FOpen.clear();
}

bool TRemoval::Whole(const TInline& item) const {
  return std::find(FSplit.begin(), FSplit.end(), &item) == FSplit.end();
}

bool TRemoval::Takes(const TInline& item) {
  if (item.Kind() == TInlineKind::Mark || !Whole(item))
    return false;
  // Each call adds an entry, so an item is to be asked about once. The id is copied, as the
  // reference itself may be gone by NotesDone.
  if (const std::optional<TStoryKind> kind = NotesOfReference(item))
    FNotes.push_back({*kind, IdOf(item)});
  return true;
}

void TRemoval::NotesDone() {
  if (FDocument) {
    for (const TNote& note : FNotes)
      FDocument->RemoveNote(note.Kind, note.Id);
  }
  FNotes.clear();
}

}  // namespace merivo::wordproc
