#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <merivo/tags/ValueMarks.h>

namespace merivo {

// What working out the conditional blocks of a text changes in it, decided on the text
// alone (positions in characters from its start); the word processor is asked only
// about the table rows that go.
struct TBlockPlan {
  // Per character: whether it goes.
  std::vector<bool> Removed;
  // Per character: whether it counts as nothing where a paragraph or a row is looked at
  // (a blank, a line break, a value that is empty or blank), or is a paragraph, cell or
  // row mark.
  std::vector<bool> Room;
  // A condition that comes to no truth value: the text from "%IF " to the end of "%THEN",
  // and what takes its place.
  struct TReplacement {
    size_t Start = 0;
    size_t End = 0;
    std::u32string Text;
  };
  std::vector<TReplacement> Replacements;
  // A problem met, with the text it quotes (values marked) and how much of it.
  struct TProblem {
    const char* Kind = nullptr;
    std::u32string Text;
    size_t QuoteLimit = 0;
  };
  std::vector<TProblem> Problems;
};

// How much of the text after a block's "%IF " a problem of the block reads to quote.
constexpr size_t kBlockQuoteRead = 400;

// Where the text stands in its story.
struct TTextEdges {
  // The text begins where a paragraph begins.
  bool StartsParagraph = true;
  // The text ends with the story's last paragraph mark, which stays whatever goes.
  bool EndsStory = true;
  // Where the tables in the text begin, in order: what stands before one is outside it.
  std::vector<size_t> TableStarts;
};

// Works out the blocks of the text (ScanBlocks, EvaluateCondition): a block whose
// condition is true keeps its then-part, one whose condition is false its else-part;
// the markers, the condition and the other part go, and a part that goes takes the
// blocks inside it whole. A condition that is no expression or comes to no truth value
// is replaced by "CONDITION ERROR-" + its first 80 characters (trimmed) + "..", and the
// rest of its block stays. A block without %THEN loses only its "%IF "; one without
// %ENDIF keeps its then-part unless %ELSE follows and the condition is false, and keeps
// its else-part. Then each paragraph that held nothing but what goes and blanks goes
// with its mark (the last paragraph of a story or a cell, whose mark stays, with the
// mark before it).
TBlockPlan PlanBlocks(std::u32string_view text, TValueMarks& marks, TTextEdges edges);

// "CONDITION ERROR-", the first 80 characters of the trimmed condition, "..": values in
// it stay marked.
std::u32string ConditionErrorText(const std::vector<TValueMarks::TPiece>& condition,
                                  TValueMarks& marks);

}  // namespace merivo
