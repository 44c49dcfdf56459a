#pragma once

#include <string>
#include <vector>

#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Position.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

class TDocument;

// A range of a paragraph's text by offsets, From <= To <= TextLength.
struct TTextSpan {
  size_t From;
  size_t To;
};

// The items a range of a story covers, and which of them go when the range is deleted or
// replaced. Every edit that removes inline items asks here, item by item, so that what
// goes with removed text is decided in this one place: marks stay; every other covered
// item goes, except the start or end of a field whose partner lies outside the range,
// which stays so that no half of a field is left. A footnote, endnote or comment whose
// reference goes is removed from the document (a comment with the marks of its range)
// when the edit is done (NotesDone).
class TRemoval {
 public:
  // The items between two anchors of one story.
  TRemoval(const TAnchor& from, const TAnchor& to);
  // The items inside spans of one paragraph (sorted, not overlapping).
  TRemoval(const TParagraph& paragraph, const std::vector<TTextSpan>& spans);
  TRemoval(const TRemoval&) = delete;
  TRemoval& operator=(const TRemoval&) = delete;

  // Whether a covered item is covered with its partner (always, for an item that has none).
  bool Whole(const TInline& item) const;
  // Whether a covered item goes with the range; the references that go are noted.
  bool Takes(const TInline& item);
  // Removes the notes and comments whose references went, once the edit is done.
  void NotesDone();

 private:
  void Cover(const TParagraph& paragraph, size_t from, size_t to);
  void Close();

  struct TNote {
    TStoryKind Kind;
    std::string Id;
  };
  TDocument* FDocument = nullptr;
  std::vector<const TInline*> FOpen;   // field starts whose end has not been met yet
  std::vector<const TInline*> FSplit;  // covered starts and ends whose partner is not covered
  std::vector<TNote> FNotes;           // notes and comments whose references went
};

}  // namespace merivo::wordproc
