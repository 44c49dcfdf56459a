#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/DocumentFiles.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Position.h>

namespace merivo::wordproc {

// The selection of a document's window: a span of one story.
struct TSelectionState {
  TNodePtr<TStory> Story;
  TAnchor Start;
  TAnchor End;
  // Bold for the text typed next at an insertion point (Font.Bold put while collapsed).
  std::optional<bool> PendingBold;
  // Whether the last Find.Execute found its text.
  bool Found = false;
};

// A document open in the application, with its window state.
class TOpenDocument {
 public:
  TOpenDocument(std::shared_ptr<TDocument> model, std::string name);

  TDocument& Model() const { return *FModel; }
  const std::shared_ptr<TDocument>& ModelPtr() const { return FModel; }
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  bool Closed() const { return FClosed; }
  void MarkClosed() { FClosed = true; }
  bool Saved() const { return FSaved; }
  void SetSaved(bool saved) { FSaved = saved; }
  // Called by every member that changes the document.
  void Changed() { FSaved = false; }

  TSelectionState& Selection() { return FSelection; }
  // Sets the selection (Start before End) and forgets a pending bold.
  void Select(TNodePtr<TStory> story, TAnchor start, TAnchor end);
  void Select(TAnchor start, TAnchor end);
  void Collapse(TAnchor at) { Select(at, at); }
  // Makes sure the selection still lies in an attached story; otherwise it is moved to
  // the start of the main story.
  void CheckSelection();

  // The top-level tables of the main story in order, cached until blocks are added to or
  // removed from the main story.
  const std::vector<TTable*>& Tables();

  // An image for a picture of the document: one of the same bytes that the document's
  // pictures already show, or this one.
  std::shared_ptr<const TMedia> ShareMedia(TMedia media);

  int64_t WindowState = 1;
  int64_t HorizontalPercentScrolled = 0;
  int64_t VerticalPercentScrolled = 0;
  // The automation object answering for the selection, kept while a client holds it.
  std::weak_ptr<IDispatch> SelectionObject;

 private:
  std::shared_ptr<TDocument> FModel;
  std::string FName;
  bool FClosed = false;
  bool FSaved = true;
  TSelectionState FSelection;
  std::vector<TTable*> FTables;
  std::vector<std::weak_ptr<const TMedia>> FMedia;
  uint32_t FTablesVersion = 0;
  bool FTablesValid = false;
};

// One instance of the word processor: its documents, options and state.
class TWordInstance {
 public:
  explicit TWordInstance(std::shared_ptr<IDocumentFiles> files) : FFiles(std::move(files)) {}

  // File support; EOleException "<object>.<member>: no file support is installed" without.
  IDocumentFiles& Files(const std::string& objectName, const std::string& member) const;

  const std::vector<std::shared_ptr<TOpenDocument>>& Documents() const { return FDocuments; }
  const std::shared_ptr<TOpenDocument>& Active() const { return FActive; }
  // Adds a document (made active) and returns it.
  std::shared_ptr<TOpenDocument> AddDocument(std::shared_ptr<TDocument> model, std::string name);
  // A new, empty document's model.
  static std::shared_ptr<TDocument> NewModel();
  std::string NextDocumentName() { return "Document" + std::to_string(++FNewDocuments); }
  void Close(TOpenDocument& document);
  void Quit();
  bool HasQuit() const { return FQuit; }

  // The folder that bare file names refer to (empty: the current directory).
  const std::string& FileOpenDirectory() const { return FFileOpenDirectory; }
  void SetFileOpenDirectory(std::string folder) { FFileOpenDirectory = std::move(folder); }
  // path made absolute against the file-open folder.
  std::string ResolvePath(const std::string& path) const;

  bool Visible = false;
  int64_t WindowState = 0;
  bool ReplaceQuotes = true;
  bool PrintBackground = true;

 private:
  std::shared_ptr<IDocumentFiles> FFiles;
  std::vector<std::shared_ptr<TOpenDocument>> FDocuments;
  std::shared_ptr<TOpenDocument> FActive;
  bool FQuit = false;
  int FNewDocuments = 0;
  std::string FFileOpenDirectory;
};

}  // namespace merivo::wordproc
