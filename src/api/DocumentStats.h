#pragma once

#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>

namespace merivo {

// What a document holds, read through the word processor for the summary line.
struct TDocumentStats {
  int Tags = 0;    // occurrences of the tag prefix in every story
  int Tables = 0;  // tables of the body
  int Rows = 0;    // rows of those tables
};

// The text of each story the tag steps search, in their order: the text boxes, the body,
// the headers and footers, the notes and the comments.
std::vector<std::string> StoryTexts(const OleVariant& wordApp, const OleVariant& wordDoc);

TDocumentStats ReadDocumentStats(const OleVariant& wordApp, const OleVariant& wordDoc,
                                 const std::string& tagPrefix);

}  // namespace merivo
