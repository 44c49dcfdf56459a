#include <merivo/blocks/Conditions.h>

#include <charconv>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

const char* const kIf = "%IF ";
const char* const kThen = "%THEN";
const char* const kElse = "%ELSE";
const char* const kEndIf = "%ENDIF";
const size_t kErrorTextLimit = 80;
// More than a problem quotes of the text after a %IF without %THEN.
const int64_t kQuoteLength = 64;

// Searches forward from the current selection; whether the text was found (and selected).
bool SearchOn(const OleVariant& wordApp, const std::string& text) {
  FindExecute(wordApp, text, wdFindAsk, "", wdReplaceNone);
  return FindFound(wordApp);
}

int64_t SelectionStart(const OleVariant& wordApp) {
  return wordApp.Get("Selection").Get("Start").AsInteger();
}

int64_t SelectionEnd(const OleVariant& wordApp) {
  return wordApp.Get("Selection").Get("End").AsInteger();
}

void SelectSpan(const OleVariant& wordApp, int64_t start, int64_t end) {
  wordApp.Get("Selection").Put("Start", start);
  wordApp.Get("Selection").Put("End", end);
}

void ClearSelection(const OleVariant& wordApp) {
  wordApp.Get("Selection").Put("Text", "");
}

// Deletes the span from start to end; an empty span is left alone.
void DeleteSpan(const OleVariant& wordApp, int64_t start, int64_t end) {
  SelectSpan(wordApp, start, end);
  if (end > start)
    wordApp.Get("Selection").Call("Delete", {wdCharacter, 1});
}

// The text that follows the insertion point at start, as much as a problem quotes; the
// insertion point stays there.
std::string TextAfter(const OleVariant& wordApp, int64_t start) {
  wordApp.Get("Selection").Call("MoveRight", {wdCharacter, kQuoteLength, true});
  const std::string text = wordApp.Get("Selection").Get("Text").AsString();
  SelectSpan(wordApp, start, start);
  return text;
}

}  // namespace

std::optional<int32_t> ConditionValue(const std::string& condition) {
  const std::string text = Trim(condition);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars reads a minus sign but no plus sign.
  const bool plus = first != last && *first == '+';
  if (plus)
    ++first;
  if (first == last || (plus && *first == '-'))
    return std::nullopt;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last)
    return std::nullopt;
  return value < 0 ? 0 : value;
}

std::string ConditionErrorText(const std::string& condition) {
  return "CONDITION ERROR-" + Utf8Left(Trim(condition), kErrorTextLimit) + "..";
}

void TMerivo::ParseConditions() {
  ForEachStory([&](const TReportStory&) { ParseSelectionConditions(); });
}

void TMerivo::ParseSelectionConditions() {
  while (SearchOn(FWordApp, kIf))
    ParseCurConditionInSelection();
}

void TMerivo::ParseCurConditionInSelection() {
  ClearSelection(FWordApp);
  int64_t start = SelectionStart(FWordApp);

  if (!SearchOn(FWordApp, kThen)) {
    ReportProblem(kConditionWithoutThen, std::string(kIf) + TextAfter(FWordApp, start));
    return;
  }
  ClearSelection(FWordApp);
  int64_t end = SelectionEnd(FWordApp);

  SelectSpan(FWordApp, start, end);
  const std::string condition = FWordApp.Get("Selection").Get("Text").AsString();
  const std::optional<int32_t> value = ConditionValue(condition);
  if (!value) {
    ReportProblem(kConditionNotNumber, condition);
    FWordApp.Get("Selection").Put("Text", ConditionErrorText(condition));
    return;
  }
  ClearSelection(FWordApp);

  // A block whose %ENDIF comes before the next %ELSE has no else-part: the %ELSE found
  // belongs to a later block.
  const bool elseFound = SearchOn(FWordApp, kElse);
  const int64_t elseStart = elseFound ? SelectionStart(FWordApp) : 0;
  const int64_t elseEnd = elseFound ? SelectionEnd(FWordApp) : 0;
  SelectSpan(FWordApp, start, start);
  if (SearchOn(FWordApp, kEndIf) && (!elseFound || SelectionStart(FWordApp) < elseStart)) {
    ClearSelection(FWordApp);
    if (*value == 0)
      DeleteSpan(FWordApp, start, SelectionEnd(FWordApp));
    return;
  }
  if (!elseFound) {
    ReportProblem(kConditionWithoutEndIf, kIf + condition + kThen);
    return;
  }
  SelectSpan(FWordApp, elseStart, elseEnd);
  ClearSelection(FWordApp);
  end = SelectionEnd(FWordApp);
  if (*value == 0)
    DeleteSpan(FWordApp, start, end);
  start = SelectionStart(FWordApp);

  if (!SearchOn(FWordApp, kEndIf)) {
    ReportProblem(kConditionWithoutEndIf, kIf + condition + kThen);
    return;
  }
  ClearSelection(FWordApp);
  end = SelectionEnd(FWordApp);
  if (*value > 0)
    DeleteSpan(FWordApp, start, end);
}

}  // namespace merivo
