#pragma once

#include <memory>
#include <string>

namespace merivo::wordproc {

class TDocument;
struct TFragment;
struct TInsertionPlace;

// The blocks an HTML fragment (UTF-8) reads as, to insert into a document at a place:
//   p, div and the other block elements   paragraphs; br a line break
//   b strong, i em, u, s strike del, sup, sub   bold, italic, underline, struck through,
//                                        superscript, subscript
//   a href                               a hyperlink, for http, https and mailto addresses
//                                        (another gives its text alone)
//   ul, ol, li                           list paragraphs of a new list of the document:
//                                        bullets and numbers, nested lists as its levels
//   h1 to h6                             paragraphs in the document's heading styles
//   table, tr, td, th                    a table of as many columns as its widest row,
//                                        sharing the place's width; th bold
// Any other element gives its text, script and style nothing; blanks are collapsed as a
// browser collapses them. Text takes the place's character formatting with what the HTML
// marks added; plain paragraphs take the place's paragraph properties. One plain
// paragraph reads as text of the paragraph it goes into. The heading and hyperlink styles
// and the lists are chosen among those of the document, or added to its definitions.
std::shared_ptr<TFragment> ReadHtmlFragment(const std::string& html, TDocument& into,
                                            const TInsertionPlace& place);

}  // namespace merivo::wordproc
