#include <merivo/core/Merivo.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/Dialogs.h>
#include <merivo/framework/Forms.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

void TMerivo::ShowWord() {
  // The user gets the document as it is: values shown while a run is at work are no
  // longer marked, and those filled after are written as they are.
  SettleValues(false);
  FWordApp.Get("Selection").Call("HomeKey", {wdStory});
  FWordApp.Put("Visible", true);
  FWordApp.Call("Activate");
  FWordApp.Get("Application").Put("WindowState", wdWindowStateMaximize);
  FWordDoc.Get("ActiveWindow").Put("WindowState", wdWindowStateMaximize);
  FWordDoc.Get("ActiveWindow").Get("ActivePane").Put("HorizontalPercentScrolled", 0);
  FWordDoc.Get("ActiveWindow").Get("ActivePane").Put("VerticalPercentScrolled", 0);
  FWordShown = true;
}

void TMerivo::Print() {
  const bool printBackground = FWordApp.Get("Options").Get("PrintBackground").AsBoolean();
  FWordApp.Get("Options").Put("PrintBackground", false);
  try {
    WithValuesPutBack([&] { FWordDoc.Call("PrintOut"); });
  } catch (...) {
    try {
      FWordApp.Get("Options").Put("PrintBackground", printBackground);
    } catch (const std::exception&) {
      // The printing failure is the one the caller learns of.
    }
    throw;
  }
  FWordApp.Get("Options").Put("PrintBackground", printBackground);
}

void TMerivo::Preview() {
  Parse();
  // Showing must come before Reset, which quits a word processor that was not shown.
  ShowWord();
  Reset();
}

void TMerivo::SaveDoc(const std::string& fileName) {
  if (!FWordStarted)
    return;
  if (FileExists(fileName) && MessageDlg("File " + fileName + " already exists. Overwrite?",
                                         TMsgDlgType::mtConfirmation, mbYes | mbNo, 0) == mrNo) {
    return;
  }
  const TCursorScope cursor(crHourGlass);
  // The word processor receives the bare name and writes into its file-open folder.
  const size_t cut = fileName.find_last_of(PathDelim);
  const std::string folder = cut == std::string::npos ? "" : fileName.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
  FWordApp.Call("ChangeFileOpenDirectory", {OleVariant::ByRef(folder)});
  WithValuesPutBack([&] {
    FWordDoc.Call("SaveAs",
                  {OleVariant::ByRef(name), wdFormatDocument, 0, "", 1, "", 0, 0, 0, 0, 0});
  });
}

}  // namespace merivo
