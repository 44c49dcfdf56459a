#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <merivo/wordproc/edit/Removal.h>
#include <merivo/wordproc/model/Format.h>
#include <merivo/wordproc/model/Paragraph.h>
#include <merivo/wordproc/model/Position.h>

namespace merivo::wordproc {

// Offsets and positions count characters (see Characters.h).

// Text as an edit puts it in: valid UTF-8 (TypeText and Text put may be given any bytes)
// without cell or row marks, which only the table structure makes. Holds the given text
// when it is that already, else a cleaned copy.
class TInsertable {
 public:
  explicit TInsertable(const std::string& text);
  TInsertable(const TInsertable&) = delete;
  TInsertable& operator=(const TInsertable&) = delete;
  const std::string& Text() const { return *FText; }

 private:
  std::string FCleaned;
  const std::string* FText;
};

// The number of characters InsertText puts in for text: "\r", "\n" and "\r\n" are one
// paragraph mark each.
size_t InsertedLength(const std::string& text);

// The formatting that text inserted at a paragraph offset takes: that of the character
// before it; at offset 0 that of the first character; in an empty paragraph the mark's.
TCharFormat FormatForInsert(const TParagraph& paragraph, size_t offset);
// The formatting of the character at an offset of the text (FormatForInsert at the end).
TCharFormat FormatOfCharacter(const TParagraph& paragraph, size_t offset);

// Replaces spans of one paragraph (sorted, not overlapping) with insertable text (see
// TInsertable) that holds no paragraph break, in one pass. The new text goes into the run
// of the first replaced character (for an empty span: the run of the character before),
// taking its formatting unless format is given; where that character is a character item,
// the text becomes a run of its own there. bold, when given, overrides the bold state.
// What goes of the items in a span is the removal's decision (by default that of the
// spans alone): marks stay, objects and shapes strictly inside a span go, character items
// in it go.
void ReplaceInParagraph(TParagraph& paragraph, const std::vector<TTextSpan>& spans,
                        const std::string& text, const std::optional<TCharFormat>& format = {},
                        std::optional<bool> bold = {}, TRemoval* removal = nullptr);
// The same for one span, which a one-run paragraph takes without any copy of the span.
void ReplaceInParagraph(TParagraph& paragraph, TTextSpan span, const std::string& text,
                        const std::optional<TCharFormat>& format = {},
                        std::optional<bool> bold = {}, TRemoval* removal = nullptr);

// Splits a paragraph at a text offset. The paragraph keeps the text before the offset;
// a new paragraph after it receives the rest, the mark's section properties and the same
// paragraph and mark formatting. Returns the new paragraph.
TParagraph& SplitParagraph(TParagraph& paragraph, size_t offset);

// Joins the paragraph after `paragraph` (which must be one) to it: its items are
// appended and its mark (formatting, section properties) becomes the paragraph's; the
// paragraph keeps its identifiers, or takes the other's when it has none.
void JoinNextParagraph(TParagraph& paragraph);

// The paragraph position where text typed at an anchor goes: a row-end mark or a cell
// mark keeps its place and the text goes in front of it.
TAnchor InsertionPoint(const TAnchor& anchor);

// Inserts text at an anchor; "\r", "\n" and "\r\n" start new paragraphs. Returns the
// position after the inserted text.
TAnchor InsertText(const TAnchor& at, const std::string& text,
                   const std::optional<TCharFormat>& format = {}, std::optional<bool> bold = {});

// Deletes the characters between two anchors of one story (from before to). Cell and
// row marks and the story's last paragraph mark are kept: covered cells are cleared in
// place; a whole table is removed; deleting a paragraph mark joins the paragraphs.
// Character items go with the text (a field only whole). Returns where the deleted text
// began.
TAnchor DeleteSpan(const TAnchor& from, const TAnchor& to);

// Replaces the characters between two anchors with text, which takes the formatting of
// the first replaced character. Over several paragraphs or cells, a text with the same
// paragraph, cell and row marks as the range replaces it piece by piece, so that each
// paragraph and cell keeps its text in place (putting back the text read of a range
// changes nothing); another text goes in at the start once the range is deleted. Where
// the range holds character items, those the new text leaves in their place stay.
// Returns the position after the new text; start, when given, receives the position of
// its beginning.
TAnchor ReplaceSpan(const TAnchor& from, const TAnchor& to, const std::string& text,
                    std::optional<bool> bold = {}, TAnchor* start = nullptr);

// Bold of the text between two anchors: set, and read (empty when mixed or no text).
void SetBold(const TAnchor& from, const TAnchor& to, bool bold);
std::optional<bool> BoldOf(const TAnchor& from, const TAnchor& to);

// The characters between two anchors as the story reports them, marks included.
std::string TextBetween(const TAnchor& from, const TAnchor& to);

}  // namespace merivo::wordproc
