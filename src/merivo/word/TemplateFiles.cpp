#include <charconv>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/Clipboard.h>
#include <merivo/framework/Forms.h>
#include <merivo/framework/Registry.h>
#include <merivo/framework/SignalCleanup.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/host/ComObj.h>
#include <merivo/tags/MerivoPerfom.h>
#include <merivo/word/TemplateFile.h>
#include <merivo/word/TickCountText.h>

namespace merivo {

namespace {

const char* const kShellFoldersKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const int kTmpNameAttempts = 100;
const char* const kRecentDocsKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs";

// A string value of the open key; empty when it cannot be read.
std::string ReadStringOrEmpty(const TRegistry& registry, const std::string& name) {
  try {
    return registry.ReadString(name);
  } catch (const std::exception&) {
    return "";
  }
}

std::string CopyToTmpFile(TMerivo& report) {
  // Another run may have taken this name in the same millisecond: its copy is never
  // taken over, the next millisecond gives a name of our own. Any other failure of the
  // copy ends the opening.
  const std::string firstName = report.GetTmpFileName();
  std::string name = firstName;
  for (int attempt = 0;; ++attempt) {
    try {
      const TSignalHold hold;
      if (CopyToNewFile(report.Filename(), name)) {
        RemoveOnSignal(name);
        return name;
      }
    } catch (const Exception& e) {
      throw Exception("Cannot make a temporary copy of " + report.Filename() + ": " + e.what());
    }
    if (attempt == kTmpNameAttempts) {
      throw Exception("No free name for the temporary copy of " + report.Filename() + ": " +
                      firstName + " and the names after it are taken");
    }
    Sleep(1);
    name = report.GetTmpFileName();
  }
}

}  // namespace

void CheckTemplateFile(const std::string& fileName) {
  const TFileKind kind = FileKind(fileName);
  if (kind == TFileKind::Missing)
    throw Exception("Template " + fileName + " not found!");
  if (kind != TFileKind::Regular)
    throw Exception("Template " + fileName + " is " + FileKindText(kind) + ", not a file");
}

void TMerivo::OpenTemplate() {
  CloseWord();
  Reset();
  CheckTemplateFile(FFilename);

  const TCursorScope cursor(crHourGlass);
  FTmpFileName = CopyToTmpFile(*this);
  FWordApp = CreateOleObject("Word.Application");
  try {
    FWordDoc = FWordApp.Get("Documents")
                   .Call("Open", {OleVariant::ByRef(FTmpFileName), false, true, false});
  } catch (const EOleException& e) {
    // The word processor knows only the copy; the user knows the template.
    throw EOleException(ReplaceUpStr(e.what(), FTmpFileName, FFilename));
  }
  MakeAsNewDoc();
  FWordApp.Put("Visible", false);
  FWordStarted = true;
}

std::string TMerivo::GetTmpFileName() {
  std::string folder = GetTempPath();
  if (folder.empty() || folder.back() != PathDelim)
    folder += PathDelim;
  return folder + "wordrpt_" + TickCountText(GetTickCount()) + ".doc";
}

void TMerivo::MakeAsNewDoc() {
  FWordApp.Get("Selection").Call("WholeStory");
  FWordApp.Get("Selection").Call("Copy");
  // The word processor's copy is complete when the call returns; a clipboard shared
  // with another process may still be taking it, so wait for that, at most the delay.
  Clipboard().WaitForCopy(FClipboardDelay);

  OleVariant templateCopy = FWordDoc;
  FWordDoc = FWordApp.Get("Documents").Call("Add");
  try {
    FWordApp.Get("Selection").Call("Paste");
    templateCopy.Call("Close");
    ClearRecent();
  } catch (const std::exception& e) {
    // No document was made: close both, leave nothing on the clipboard and tell the host.
    const std::string message = e.what();
    for (OleVariant* document : {&FWordDoc, &templateCopy}) {
      try {
        document->Call("Close");
      } catch (const std::exception&) {
        // Already closed, or the word processor is gone: nothing more to release.
      }
    }
    Clipboard().SetAsText("");
    throw Exception(message);
  }
  Clipboard().SetAsText("");
  FWordDoc.Put("Saved", !FSavePrompt);
}

void TMerivo::ClearRecent() {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  std::string folder;
  if (registry.OpenKey(kShellFoldersKey, false)) {
    folder = ReadStringOrEmpty(registry, "Recent");
    registry.CloseKey();
  }
  if (!folder.empty()) {
    folder = IncludeTrailingBackslash(folder);
    const std::string name = ExtractFileName(FTmpFileName);
    if (!DeleteFile(folder + ChangeFileExt(name, ".LNK")))
      DeleteFile(folder + name + ".LNK");
  }
  if (registry.OpenKey(kRecentDocsKey, false)) {
    const std::string mruList = ReadStringOrEmpty(registry, "MRUList");
    if (!mruList.empty())
      registry.DeleteKey(Utf8Left(mruList, 1));
  }
  registry.CloseKey();
}

void TMerivo::DeleteTmpFile() {
  if (FTmpFileName.empty())
    return;
  if (FileExists(FTmpFileName))
    DeleteFile(FTmpFileName);
  KeepOnSignal(FTmpFileName);
  FTmpFileName.clear();
}

void TMerivo::CloseWord() {
  DeleteTmpFile();
  if (FWordStarted && !FWordShown) {
    try {
      FWordDoc.Get("Application").Call("Quit", {wdDoNotSaveChanges, wdWordDocument, 0});
    } catch (const std::exception&) {
      // A word processor that cannot be asked to quit is left as it is.
    }
  }
}

void TMerivo::Reset() {
  CloseWord();
  FWordStarted = false;
  FWordShown = false;
}

int TMerivo::GetWordMainVer() {
  const std::string version = FWordApp.Get("Version").AsString();
  const size_t dot = version.find('.');
  if (dot == std::string::npos)
    return -1;
  int result = 0;
  const char* first = version.data();
  const char* last = version.data() + dot;
  const auto [ptr, ec] = std::from_chars(first, last, result);
  if (ec != std::errc() || ptr != last || first == last)
    return -1;
  return result;
}

void TMerivo::ChangeFileOpenDir(const std::string& path) {
  if (Utf8Length(Trim(path)) > 1)
    FWordApp.Call("ChangeFileOpenDirectory", {OleVariant::ByRef(path)});
}

}  // namespace merivo
