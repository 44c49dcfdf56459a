#include "wordproc/edit/Removal.h"

#include <algorithm>
#include <string_view>

#include "wordproc/model/Document.h"

namespace merivo::wordproc {

namespace {

// Whether an item may be the reference of a footnote, an endnote or a comment.
bool MayReferToANote(const TInline& item) {
  return item.Kind == TInlineKind::Character &&
         (item.Text == kNoteReference || item.Text == kCommentReference);
}

TDocument* DocumentOf(const TNode* node) {
  const TStory* story = node ? node->Story() : nullptr;
  return story ? story->Document() : nullptr;
}

}  // namespace

TRemoval::TRemoval(const TAnchor& from, const TAnchor& to)
    : FDocument(DocumentOf(from.Leaf.get())) {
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
    Close();
  }
}

void TRemoval::Cover(const TParagraph& paragraph, size_t from, size_t to) {
  size_t position = 0;
  for (const TInline& item : paragraph.Items()) {
    const size_t start = position;
    position += ItemLength(item);
    if (start < from || start >= to || item.Kind != TInlineKind::Character)
      continue;
    // A field's end ends the innermost field open.
    if (item.Text == kFieldStart) {
      FOpen.push_back(&item);
    } else if (item.Text == kFieldEnd) {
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
  if (item.Kind == TInlineKind::Mark || !Whole(item))
    return false;
  if (MayReferToANote(item))
    FReferences.push_back(item.Xml);
  return true;
}

void TRemoval::NotesDone() {
  if (FDocument) {
    for (const TSharedXml& reference : FReferences)
      FDocument->RemoveNoteReferencedBy(reference.Str());
  }
  FReferences.clear();
}

}  // namespace merivo::wordproc
