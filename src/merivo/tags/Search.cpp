#include <cstdint>

#include "framework/SysUtils.h"
#include "merivo/core/Merivo.h"
#include "merivo/core/WordCalls.h"
#include "merivo/core/WordConst.h"
#include "merivo/tags/MerivoPerfom.h"

namespace merivo {

bool TMerivo::FindCurSelection(const std::string& text) {
  return FindExecute(FWordApp, text, wdFindStop, "", wdReplaceNone);
}

bool TMerivo::ScanFor(const std::string& text, TStoryScope scope) {
  // The walk stops at the first hit, which stays selected.
  return !merivo::ForEachStory(FWordDoc, scope, true,
                               [&](const TReportStory&) { return !FindCurSelection(text); });
}

bool TMerivo::SelectText(const std::string& openingMark, const std::string& closingMark) {
  if (!FindExecute(FWordApp, openingMark, wdFindAsk, "", wdReplaceNone))
    return false;
  FWordApp.Put("Selection", "");
  const int64_t start = FWordApp.Get("Selection").Get("Start").AsInteger();

  FindExecute(FWordApp, closingMark, wdFindAsk, "", wdReplaceNone);
  if (!FindFound(FWordApp))
    return false;
  FWordApp.Get("Selection").Put("Text", "");
  const int64_t end = FWordApp.Get("Selection").Get("End").AsInteger();

  FWordApp.Get("Selection").Put("Start", start);
  FWordApp.Get("Selection").Put("End", end);
  return true;
}

bool TMerivo::GetSelectedText(std::string& text, const std::string& openingMark,
                              const std::string& closingMark) {
  if (!SelectText(openingMark, closingMark))
    return false;
  text = FWordApp.Get("Selection").Get("Text").AsString();
  FWordApp.Get("Selection").Put("Text", "");
  return true;
}

void TMerivo::ReplaceCurSelection(const std::string& findText, const std::string& replacement) {
  FindExecute(FWordApp, findText, wdFindContinue, FilledText(findText, replacement), wdReplaceAll);
}

void TMerivo::ReplaceWholeDoc(const std::string& findText, const std::string& replacement) {
  ForEachStory([&](const TReportStory&) { ReplaceCurSelection(findText, replacement); });
  const std::string value = FilledProperty(replacement);
  FillProperties([&](const std::string& text) { return ReplaceUpStr(text, findText, value); });
}

}  // namespace merivo
