#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <merivo/wordproc/model/Position.h>
#include <merivo/wordproc/model/Story.h>

namespace merivo::wordproc {

// An occurrence of a searched text; Position is its absolute start where the search
// reports it (FindAll), else 0.
struct THit {
  TAnchor From;
  TAnchor To;
  size_t Position = 0;
};

// Searches forward for text, ignoring case (the framework's UpperCase folding), from an
// anchor to a limit (the story's end when null). A hit lies within one paragraph or runs
// over the marks of consecutive paragraphs of one container; it never spans a cell or
// row mark. An empty text is never found.
std::optional<THit> FindForward(const TAnchor& from, const TAnchor* limit, const std::string& text);

// Every occurrence in a story, left to right, not overlapping.
std::vector<THit> FindAll(const TStory& story, const std::string& text);

// Replaces every occurrence in a story with replacement, without searching the inserted
// text again, and returns how many there were. position, a position of the story, moves
// with the text around it (to the start of an occurrence it lay inside).
size_t ReplaceAll(TStory& story, const std::string& text, const std::string& replacement,
                  size_t& position);

// Replaces every occurrence between two anchors of one story, as ReplaceAll does in a
// whole story, at a cost in proportion to the span. Returns where the span now begins,
// or no anchor (a null leaf) when nothing was replaced.
TAnchor ReplaceAllBetween(const TAnchor& from, const TAnchor& to, const std::string& text,
                          const std::string& replacement);

}  // namespace merivo::wordproc
