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

TDocumentStats ReadDocumentStats(const OleVariant& wordApp, const OleVariant& wordDoc,
                                 const std::string& tagPrefix);
// Reads the tables and their rows into stats.
void ReadTableStats(const OleVariant& wordDoc, TDocumentStats& stats);

}  // namespace merivo
