/*
 * Lets tests drive the word application through its automation calls and look at the results
 * without touching the disk. TModelFiles stands in for file support: it hands out prepared models
 * by path and logs what the application asks of it. TWordCalls needs App and Doc set, which the
 * constructors of TWord and TModelWord do. With TModelWord the test holds the same TDocument
 * object that is opened, so it can edit through the calls and then check the model directly.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/DocumentFiles.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc::testing {

// File support that hands out documents built with the model's construction functions
// and records what is saved, printed and shown.
class TModelFiles : public IDocumentFiles {
 public:
  std::map<std::string, std::shared_ptr<TDocument>> Models;
  std::vector<std::string> Opened;
  struct TSave {
    // Borrowed pointer to the document that was saved, so it is valid only while that document
    // lives and shows later edits too.
    const TDocument* Document;
    std::string Path;
    int Format;
  };
  std::vector<TSave> Saved;
  std::vector<const TDocument*> Printed;
  std::vector<const TDocument*> Shown;

  std::shared_ptr<TDocument> Open(const std::string& path) override {
    // Logged before the lookup, so a path that fails to open is recorded as well.
    Opened.push_back(path);
    const auto it = Models.find(path);
    if (it == Models.end())
      throw EOleException("cannot open " + path);
    // Gives the stored pointer, not a copy: opening one path twice yields one shared model.
    return it->second;
  }
  void Save(const TDocument& document, const std::string& path, int fileFormat) override {
    Saved.push_back({&document, path, fileFormat});
  }
  void Print(const TDocument& document) override { Printed.push_back(&document); }
  void Show(const TDocument& document) override { Shown.push_back(&document); }
  std::shared_ptr<TFragment> ReadInsertion(const std::string& path, TDocument&,
                                           const TInsertionPlace&) override {
    throw EOleException("cannot insert " + path);
  }
};

// The calls tests make on an application and its document.
struct TWordCalls {
  OleVariant Selection() const { return App.Get("Selection"); }
  std::string Text() const { return Doc.Get("Content").Get("Text").AsString(); }
  // Two separate puts, so the selection briefly has the new start with the old end.
  void Select(int64_t start, int64_t end) const {
    Selection().Put("Start", start);
    Selection().Put("End", end);
  }
  int64_t Start() const { return Selection().Get("Start").AsInteger(); }
  int64_t End() const { return Selection().Get("End").AsInteger(); }
  bool Find(const std::string& text, int wrap = 0) const {
    return Selection()
        .Get("Find")
        .Call("Execute", {text, false, false, false, false, false, true, wrap, false, "", 0})
        .AsBoolean();
  }
  // Wrap 1 lets the replace go on past the selection, where wrap 0 would stop at its end; the
  // closing 2 replaces every match.
  void ReplaceAll(const std::string& text, const std::string& replacement) const {
    Selection().Get("Find").Call(
        "Execute", {text, false, false, false, false, false, true, 1, false, replacement, 2});
  }

  OleVariant App;
  OleVariant Doc;
};

// An application instance with one new document.
struct TWord : TWordCalls {
  explicit TWord(std::shared_ptr<IDocumentFiles> files = nullptr) {
    App = CreateWordApplication(std::move(files));
    Doc = App.Get("Documents").Call("Add");
  }
};

// An application whose Documents.Open gives the model.
struct TModelWord : TWordCalls {
  explicit TModelWord(std::shared_ptr<TDocument> model) : Files(std::make_shared<TModelFiles>()) {
    App = CreateWordApplication(Files);
    // Must be registered before the Open call below, which throws for an unknown path. The
    // application already has Files, but shares the object and so sees the entry.
    Files->Models["/model.docx"] = model;
    Doc = App.Get("Documents").Call("Open", {OleVariant::ByRef("/model.docx"), false, true, false});
  }

  std::shared_ptr<TModelFiles> Files;
};

// The text of a story as the selection would report it.
inline std::string TextOfStory(const TStory& story) {
  return TextBetween(StartOf(story), EndOf(story));
}

// Builders for models.
inline TParagraph& AddParagraph(TBlockContainer& container, const std::string& text,
                                bool bold = false) {
  TParagraph& paragraph = container.AppendParagraph();
  // Empty text leaves a paragraph with no run at all, not one with an empty run.
  if (!text.empty())
    paragraph.AppendRun(text, TCharFormat{bold, {}});
  return paragraph;
}

// A table of rows of cell texts.
inline TTable& AddTable(TBlockContainer& container,
                        const std::vector<std::vector<std::string>>& rows) {
  TTable& table = container.AppendTable();
  // The first row alone sets the number of grid columns, so rows must not be empty; two cells give
  // a grid of 2000, 2000.
  table.SetGridTwips(std::vector<int64_t>(rows.front().size(), 2000));
  for (const auto& cells : rows) {
    TRow& row = table.AppendRow();
    for (const auto& text : cells)
      AddParagraph(row.AppendCell(), text);
  }
  return table;
}

}  // namespace merivo::wordproc::testing
