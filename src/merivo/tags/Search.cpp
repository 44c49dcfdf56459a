/*
 * Searches and replaces text in the open Word document through the Selection object, either across
 * the document or confined to the span held in FScope. Searches within a span record their outcome
 * in FScopeFound, which FoundInScope reads back later; other searches rely on Word's own Find
 * state. Extracting marked text builds on this by moving the selection, so each step depends on
 * where the previous one left it.
 */
#include <algorithm>
#include <cstdint>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tags/MerivoPerfom.h>
#include <merivo/tags/ValueText.h>

namespace merivo {

// Within a span, wrap is ignored and the search stops at the span's end.
bool TMerivo::FindInScope(const std::string& text, int wrap, const std::string& replacement,
                          int replace) {
  if (!FScope || !FScope->IsSpan())
    return FindExecute(FWordApp, text, wrap, replacement, replace);
  const OleVariant selection = FWordApp.Get("Selection");
  const int64_t start = selection.Get("Start").AsInteger();
  const int64_t end = FScope->SpanEnd();
  // An empty rest of the span holds nothing (a collapsed selection would search on).
  FScopeFound = false;
  // With a span of 10 to 50, a selection starting at 4 is searched from 10 to 50, while one
  // starting at 50 returns false without a search.
  if (std::max(start, FScope->SpanStart()) >= end)
    return false;
  if (start < FScope->SpanStart())
    selection.Put("Start", FScope->SpanStart());
  selection.Put("End", end);
  FScopeFound = selection.Get("Find")
                    .Call("Execute", {text, false, false, false, false, false, true, wdFindStop,
                                      false, replacement, replace})
                    .AsBoolean();
  return FScopeFound;
}

bool TMerivo::FoundInScope() {
  return FScope && FScope->IsSpan() ? FScopeFound : FindFound(FWordApp);
}

bool TMerivo::FindCurSelection(const std::string& text) {
  return FindInScope(text, wdFindStop, "", wdReplaceNone);
}

// The scope argument matters only when FScope is unset.
bool TMerivo::ScanFor(const std::string& text, TStoryScope scope) {
  if (FScope) {
    FScope->Select();
    if (!FScope->IsSpan())
      return FindCurSelection(text);
    // The span is the selection, in which a search with wrap stop stays.
    FScopeFound = FScope->SpanEnd() > FScope->SpanStart() &&
                  FindExecute(FWordApp, text, wdFindStop, "", wdReplaceNone);
    return FScopeFound;
  }
  // The walk stops at the first hit, which stays selected.
  return !merivo::ForEachStory(FWordDoc, scope, true,
                               [&](const TReportStory&) { return !FindCurSelection(text); });
}

// Selects the text between the marks and deletes both marks. If the opening mark stood at 10 and
// three characters follow it, start is 10, the closing mark then begins at 13, and the final
// selection is 10 to 13.
bool TMerivo::SelectText(const std::string& openingMark, const std::string& closingMark) {
  if (!FindInScope(openingMark, wdFindAsk, "", wdReplaceNone))
    return false;
  FWordApp.Put("Selection", "");
  const int64_t start = FWordApp.Get("Selection").Get("Start").AsInteger();

  FindInScope(closingMark, wdFindAsk, "", wdReplaceNone);
  if (!FoundInScope())
    return false;
  // Deleting the closing mark first makes End the position where it began, so the mark is not
  // counted.
  FWordApp.Get("Selection").Put("Text", "");
  const int64_t end = FWordApp.Get("Selection").Get("End").AsInteger();

  FWordApp.Get("Selection").Put("Start", start);
  FWordApp.Get("Selection").Put("End", end);
  return true;
}

// Cuts the text out of the document; the output argument is assigned only on success.
bool TMerivo::GetSelectedText(std::string& text, const std::string& openingMark,
                              const std::string& closingMark) {
  if (!SelectText(openingMark, closingMark))
    return false;
  text = FWordApp.Get("Selection").Get("Text").AsString();
  FWordApp.Get("Selection").Put("Text", "");
  return true;
}

void TMerivo::ReplaceCurSelection(const std::string& findText, const std::string& replacement) {
  FindInScope(findText, wdFindContinue, FilledText(findText, replacement), wdReplaceAll);
}

// Properties are not reached by the selection search, so they are rewritten as strings, with
// letter case ignored.
void TMerivo::ReplaceWholeDoc(const std::string& findText, const std::string& replacement) {
  ForEachStory([&](const TReportStory&) { ReplaceCurSelection(findText, replacement); });
  const std::string value = FilledProperty(replacement);
  FillProperties([&](const std::string& text) { return ReplaceUpStr(text, findText, value); });
}

}  // namespace merivo
