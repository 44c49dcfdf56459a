#pragma once

#include <string>

#include <merivo/framework/Classes.h>
#include <merivo/framework/Events.h>
#include <merivo/framework/Export.h>

namespace merivo {

// A fault of a template or of its data that a report run met: what it is in plain
// words, the story it stands in ("body", "text box 2", ...; empty when it belongs to no
// story) and a short quote of the text at fault.
struct MERIVO_EXPORT TWRProblem {
  std::string Problem;
  std::string Story;
  std::string Text;

  friend bool operator==(const TWRProblem&, const TWRProblem&) = default;
};

using TWROnProblemEvent = TEvent<void(TObject* Sender, const TWRProblem& Problem)>;

// The kinds of problems, in the words they are reported with: by a run, and by the
// inspection of a template, which finds those that show without data.
constexpr const char* kConditionNoTruth = "condition is not a comparison, a number, True or False";
constexpr const char* kConditionDoesNotParse = "condition does not parse";
constexpr const char* kConditionWithoutThen = "condition without %THEN";
constexpr const char* kConditionWithoutEndIf = "condition without %ENDIF";
constexpr const char* kPrefixWithoutPostfix = "tag prefix without its postfix";
constexpr const char* kCellNamesNoField = "template cell names no field of its dataset";
constexpr const char* kDatasetNotBound = "dataset is not bound";
constexpr const char* kPoolEntrySkipped = "pool query was skipped, its fields stay unfilled";
constexpr const char* kPoolEntryEmpty = "pool query returned no record, its fields stay unfilled";
constexpr const char* kPoolWithoutEnd = "data pool without </DataPool>";
constexpr const char* kPoolEntryWithoutEnd = "pool entry without its end";
constexpr const char* kPoolEntryUsesLater = "pool entry uses a later entry";
constexpr const char* kValueDoesNotFit = "value does not fit its pattern, shown as it is";
constexpr const char* kPlaceholderUnfilled =
    "tag of a picture placeholder was not filled, its picture stays";
constexpr const char* kLinkAddressUnfilled =
    "tag of a hyperlink's address was not filled, the address stays";
constexpr const char* kRepeatWithoutEnd = "repeat without its end";
constexpr const char* kRepeatEndWithoutEach = "end of a repeat without its start";
constexpr const char* kRepeatsCross = "repeats cross each other";
constexpr const char* kRepeatMarkersApart =
    "repeat markers share no paragraph, cell or table, nor stand alone in paragraphs";

// The text at fault as a problem quotes it: on one line (line, cell and paragraph ends
// as blanks), at most limit characters, "..." where it was cut.
constexpr size_t kProblemQuoteLimit = 60;
MERIVO_EXPORT std::string ProblemQuote(const std::string& text, size_t limit = kProblemQuoteLimit);

}  // namespace merivo
