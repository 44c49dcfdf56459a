/*
 * Thin wrappers over Word's Selection and Find objects. They act on the selection and leave it
 * changed, so the order of calls matters.
 */
#include <merivo/core/WordCalls.h>

#include <merivo/core/WordConst.h>

namespace merivo {

bool FindExecute(const OleVariant& wordApp, const std::string& findText, int wrap,
                 const std::string& replaceWith, int replace) {
  return wordApp.Get("Selection")
      .Get("Find")
      .Call("Execute",
            {findText, false, false, false, false, false, true, wrap, false, replaceWith, replace})
      .AsBoolean();
}

bool FindFound(const OleVariant& wordApp) {
  return wordApp.Get("Selection").Get("Find").Get("Found").AsBoolean();
}

bool FindBefore(const OleVariant& wordApp, const std::string& text, int64_t from, int64_t end) {
  const OleVariant selection = wordApp.Get("Selection");
  SelectSpan(selection, from, from);
  // A hit must end by end: with end 100, one from 98 to 103 gives false, though the selection has
  // moved to it.
  return FindExecute(wordApp, text, wdFindStop, "", wdReplaceNone) &&
         SelectionEnd(selection) <= end;
}

void SelectSpan(const OleVariant& selection, int64_t start, int64_t end) {
  // When Start passes the old End, Word moves End along: from 10-20 to 50-60 the selection goes
  // through 50-50.
  selection.Put("Start", start);
  selection.Put("End", end);
}

void DeleteSelection(const OleVariant& selection) {
  selection.Call("Delete", {wdCharacter, 1});
  const OleVariant links = selection.Get("Range").Get("Hyperlinks");
  // Counted down, because deleting a link shifts the numbers of those after it.
  for (int64_t i = links.Get("Count").AsInteger(); i >= 1; --i) {
    const OleVariant link = links.Call("Item", {i});
    const OleVariant range = link.Get("Range");
    if (range.Get("Start").AsInteger() == range.Get("End").AsInteger())
      link.Call("Delete");
  }
}

int64_t SelectionStart(const OleVariant& selection) {
  return selection.Get("Start").AsInteger();
}

int64_t SelectionEnd(const OleVariant& selection) {
  return selection.Get("End").AsInteger();
}

}  // namespace merivo
