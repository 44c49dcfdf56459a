#include <cstdint>

#include "framework/SysUtils.h"
#include "merivo/core/Merivo.h"
#include "merivo/core/WordCalls.h"
#include "merivo/core/WordConst.h"

namespace merivo {

bool TMerivo::FindCurSelection(const std::string& text) {
  return FindExecute(FWordApp, text, wdFindStop, "", wdReplaceNone);
}

bool TMerivo::ScanFor(const std::string& text) {
  FWordDoc.Get("Content").Call("Select");
  if (FindCurSelection(text))
    return true;
  const int64_t shapeCount = FWordDoc.Get("Shapes").Get("Count").AsInteger();
  for (int64_t i = 1; i <= shapeCount; ++i) {
    FWordDoc.Get("Shapes").Call("Item", {i}).Call("Select");
    if (FindCurSelection(text))
      return true;
  }
  return false;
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
  FindExecute(FWordApp, findText, wdFindContinue, Trim(replacement), wdReplaceAll);
}

void TMerivo::ReplaceWholeDoc(const std::string& findText, const std::string& replacement) {
  const int64_t shapeCount = FWordDoc.Get("Shapes").Get("Count").AsInteger();
  for (int64_t i = 1; i <= shapeCount; ++i) {
    FWordDoc.Get("Shapes").Call("Item", {i}).Call("Select");
    ReplaceCurSelection(findText, replacement);
  }
  FWordDoc.Get("Content").Call("Select");
  ReplaceCurSelection(findText, replacement);
}

}  // namespace merivo
