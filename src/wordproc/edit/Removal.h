#pragma once

#include <vector>

#include "wordproc/model/Paragraph.h"
#include "wordproc/model/Position.h"

namespace merivo::wordproc {

// A range of a paragraph's text by offsets, From <= To <= TextLength.
struct TTextSpan {
  size_t From;
  size_t To;
};

// The items a range of a story covers, and which of them go when the range is deleted or
// replaced. Every edit that removes inline items asks here, item by item, so that what
// goes with removed text is decided in this one place: marks stay; every other covered
// item goes, except the start or end of a field or of a comment's range whose partner
// lies outside the range, which stays so that no half of a pair is left.
class TRemoval {
 public:
  // The items between two anchors of one story.
  TRemoval(const TAnchor& from, const TAnchor& to);
  // The items inside spans of one paragraph (sorted, not overlapping).
  TRemoval(const TParagraph& paragraph, const std::vector<TTextSpan>& spans);

  // Whether a covered item is covered with its partner (always, for an item that has none).
  bool Whole(const TInline& item) const;
  // Whether a covered item goes with the range.
  bool Takes(const TInline& item) const { return item.Kind != TInlineKind::Mark && Whole(item); }

 private:
  void Cover(const TParagraph& paragraph, size_t from, size_t to);
  void Close();

  struct TOpen {
    const TInline* Item;
    std::string Id;  // of a comment's range start; empty for a field start
  };
  std::vector<TOpen> FOpen;            // starts whose end has not been met yet
  std::vector<const TInline*> FSplit;  // covered starts and ends whose partner is not covered
};

}  // namespace merivo::wordproc
