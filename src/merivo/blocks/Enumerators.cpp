#include <string>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>

namespace merivo {

namespace {

// Searches the next marker of a group forward from the current selection.
bool FindGroupMarker(const OleVariant& wordApp, int group) {
  FindExecute(wordApp, "%N" + std::to_string(group), wdFindAsk, "", wdReplaceNone);
  return FindFound(wordApp);
}

std::string SelectedText(const OleVariant& wordApp) {
  return wordApp.Get("Selection").Get("Text").AsString();
}

// Whether the character after a marker gives way to the number: a blank, a tab or a line
// break. Visible characters, paragraph, cell and row marks, breaks, fields and note
// references stay after it.
bool GivesWay(const std::string& next) {
  return next == " " || next == "\t" || next == "\v" || next == "\n";
}

}  // namespace

void TMerivo::ParseEnumerators() {
  ForEachStory([&](const TReportStory&) { ParseSelectionEnumerators(); });
}

void TMerivo::ParseSelectionEnumerators() {
  const int64_t start = FWordApp.Get("Selection").Get("Start").AsInteger();
  int group = 1;
  bool found = FindGroupMarker(FWordApp, group);
  while (found) {
    int counter = 1;
    while (found) {
      FWordApp.Get("Selection").Put("Text", "");
      FWordApp.Get("Selection").Call("MoveRight", {wdCharacter, 1, true});
      // The character after the marker steers the counter: "+" counts on, "S" starts
      // again, both are replaced by the number; a blank gives way to it; anything else
      // stays after it. At the story's end nothing is selected.
      if (SelectedText(FWordApp) == "+") {
        ++counter;
      } else if (SelectedText(FWordApp) == "S") {
        counter = 1;
      } else if (!SelectedText(FWordApp).empty() && !GivesWay(SelectedText(FWordApp))) {
        FWordApp.Get("Selection").Call("MoveLeft", {wdCharacter, 1, false});
      }
      FWordApp.Get("Selection").Call("TypeText", {std::to_string(counter)});
      found = FindGroupMarker(FWordApp, group);
    }
    FWordApp.Get("Selection").Put("Start", start);
    FWordApp.Get("Selection").Put("End", start);
    ++group;
    found = FindGroupMarker(FWordApp, group);
  }
}

}  // namespace merivo
