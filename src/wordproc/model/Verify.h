#pragma once

#include <string>
#include <vector>

namespace merivo::wordproc {

class TDocument;

// Checks a document against what the model promises of it, recomputing from the
// characters what its nodes and stories keep (lengths, character counts, the positions
// the child indexes give, the items' starts, the shapes and sections the document lists)
// and checking the shape of its trees: parents and list links, every cell and the main
// story ending with a paragraph, no table without rows nor row without cells, items of a
// kind with what that kind holds, text valid UTF-8 without paragraph or cell marks, every
// node and shape counted by its owner. Returns the faults found, each with the story and
// the position where it stands; none for a sound document. Walks every story: for tests and
// fuzz targets, after a parse or an edit. Asking for positions and items' starts fills the
// caches that answer them.
std::vector<std::string> Verify(const TDocument& document);

}  // namespace merivo::wordproc
