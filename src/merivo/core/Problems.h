#pragma once

#include <string>

#include "framework/Classes.h"
#include "framework/Events.h"

namespace merivo {

// A fault of a template or of its data that a report run met: what it is in plain
// words, the story it stands in ("body", "text box 2", ...; empty when it belongs to no
// story) and a short quote of the text at fault.
struct TWRProblem {
  std::string Problem;
  std::string Story;
  std::string Text;

  friend bool operator==(const TWRProblem&, const TWRProblem&) = default;
};

using TWROnProblemEvent = TEvent<void(TObject* Sender, const TWRProblem& Problem)>;

// The kinds of problems, in the words they are reported with: by a run, and by the
// inspection of a template, which finds those that show without data.
inline constexpr char kConditionNotNumber[] = "condition is not a whole number";
inline constexpr char kConditionWithoutThen[] = "condition without %THEN";
inline constexpr char kConditionWithoutEndIf[] = "condition without %ENDIF";
inline constexpr char kPrefixWithoutPostfix[] = "tag prefix without its postfix";
inline constexpr char kCellNamesNoField[] = "template cell names no field of its dataset";
inline constexpr char kDatasetNotBound[] = "dataset is not bound";
inline constexpr char kPoolEntrySkipped[] = "pool entry gave no dataset, its fields stay unfilled";
inline constexpr char kPoolEntryEmpty[] = "pool entry returned no record, its fields stay unfilled";
inline constexpr char kPoolWithoutEnd[] = "data pool without </DataPool>";
inline constexpr char kPoolEntryWithoutEnd[] = "pool entry without its end";
inline constexpr char kPoolEntryUsesLater[] = "pool entry uses a later entry";

// The text at fault as a problem quotes it: on one line (line, cell and paragraph ends
// as blanks), at most 60 characters, "..." where it was cut.
std::string ProblemQuote(const std::string& text);

}  // namespace merivo
