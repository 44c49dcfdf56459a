#pragma once

#include <string>
#include <vector>

#include "merivo/host/OleVariant.h"

namespace merivo::cli {

// What a document holds, read through the word processor for the summary line.
struct TDocumentStats {
  int Tags = 0;    // occurrences of the tag prefix in the body and the text boxes
  int Tables = 0;  // tables of the body
  int Rows = 0;    // rows of those tables
};

// The text of each story the tag steps search: every text box, then the body.
std::vector<std::string> StoryTexts(const OleVariant& wordApp, const OleVariant& wordDoc);

TDocumentStats ReadDocumentStats(const OleVariant& wordApp, const OleVariant& wordDoc,
                                 const std::string& tagPrefix);

}  // namespace merivo::cli
