#pragma once

#include <memory>
#include <string>
#include <vector>

#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Position.h>

namespace merivo::wordproc {

// Copied content: detached copies of blocks, with what a paste into another document
// needs from the source (its package; for a whole main story its final section
// properties and a copy of its headers, footers, notes, comments and properties).
struct TFragment {
  std::vector<TNodePtr<TBlock>> Blocks;
  // Whether the last block is a paragraph whose mark was copied too; when not, its text
  // joins the text after the point of pasting.
  bool EndsWithMark = false;
  bool WholeStory = false;
  std::string SectionPropsXml;
  std::shared_ptr<const TOtherParts> Others;
  std::shared_ptr<TPackage> Package;
};

// The name under which copied content goes to the clipboard.
inline constexpr const char* kFragmentFormat = "Merivo.Wordproc.Fragment";

// Copies the content between two anchors of one story. Paragraphs copied in part keep
// their text, objects and character items but not their marks (bookmarks, hyperlink
// boundaries), nor a field or comment range boundary without its partner, so that a paste
// never leaves one half of a pair; tables copied in part give their covered rows.
std::shared_ptr<TFragment> CopySpan(const TAnchor& from, const TAnchor& to);

// Inserts copies of a fragment's blocks at an insertion point and returns the position
// after them.
TAnchor PasteFragment(const TAnchor& at, const TFragment& fragment);
// The same with a fragment made for the one paste: its blocks go in as they are.
TAnchor MoveFragment(const TAnchor& at, TFragment&& fragment);

// Where content read from a file goes in (Selection.InsertFile): the character formatting
// of the text it replaces, the properties of the paragraph it goes into and the width
// text can take there, in twips.
struct TInsertionPlace {
  TCharFormat RunFormat;
  TSharedXml ParagraphProps;
  int64_t WidthTwips = 0;
};

// Inserts a file's content at an insertion point as PasteFragment does; blocks that end
// with a paragraph's mark start a paragraph of their own after the text before the point,
// and take the place of what holds nothing else after it (an empty paragraph, or the
// paragraph's end). Returns the position after them.
TAnchor InsertFileFragment(const TAnchor& at, const TFragment& fragment);

}  // namespace merivo::wordproc
