#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>

namespace merivo {

class TWRMarks;

// What a pair of markers <#each:DS> ... <#end:DS> repeats, by where the two stand: the
// running text between them (both in one paragraph or one cell), the paragraphs between
// them (each alone in a paragraph of its own, both in one story or cell), or the rows of
// a table from the row of the first to the row of the second.
enum class TRepeatKind { Text, Paragraphs, Rows };

// One marker and where it stands, as positions of its story when it was read.
struct TRepeatMarker {
  bool Each = false;
  // The dataset's name in upper case, and the marker as written.
  std::string Dataset;
  std::string Text;
  int64_t Start = 0;
  int64_t End = 0;
  // Its paragraph, mark included; whether the paragraph holds nothing but the marker and
  // blanks, and whether its mark ends a cell.
  int64_t ParagraphStart = 0;
  int64_t ParagraphEnd = 0;
  bool Alone = false;
  bool EndsCell = false;
  // In a table: the innermost cell and its row, the start of that table, and whether the
  // row holds nothing but the marker.
  bool InTable = false;
  int64_t CellStart = 0;
  int64_t RowStart = 0;
  int64_t RowEnd = 0;
  int64_t TableStart = 0;
  bool RowHoldsOnlyMarker = false;
};

// A pair and the pairs nested in it.
struct TRepeat {
  TRepeatKind Kind = TRepeatKind::Text;
  TRepeatMarker Each;
  TRepeatMarker End;
  std::vector<TRepeat> Inner;

  const std::string& Dataset() const { return Each.Dataset; }
};

// A fault of the markers: its kind (core/Problems.h) and the marker at fault as written.
struct TRepeatProblem {
  const char* Problem;
  std::string Text;
};

struct TRepeatScan {
  std::vector<TRepeat> Repeats;
  std::vector<TRepeatProblem> Problems;
};

// How the markers are read: Select makes what is read the selection again (a story, or a
// span of one); Find searches for a text from the selection on within it, ignoring case,
// and selects a hit.
struct TRepeatReader {
  std::function<void()> Select;
  std::function<bool(const std::string& text)> Find;
};

// Reads the markers of what the reader selects, through the selection of wordApp, and
// pairs them: an inner pair must close before its outer one. A marker is the prefix of
// marks, "each:" or "end:" (letter case ignored), the dataset's name and the postfix, on
// one line; with an empty postfix there are none. What cannot be paired (an each without
// its end, an end without its each, crossed pairs) or fits no kind is a problem, and the
// pairs inside such markers count as the pairs around them. The selection is left where
// the reading left it.
TRepeatScan ScanRepeats(const OleVariant& wordApp, const TWRMarks& marks,
                        const TRepeatReader& reader);

// The text repeated by a pair for messages and listings: "text", "paragraphs", "rows".
const char* RepeatKindName(TRepeatKind kind);

}  // namespace merivo
