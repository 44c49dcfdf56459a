/*
 * Runs a word processor for a test on documents that exist only as descriptions. TTestWord::Open
 * stores the description under a made-up path and then opens that path through the automation
 * interface; the file layer recognizes the path and builds the document instead of reading one.
 * TTestWord and the application share that file layer, so descriptions added later are found too.
 * The functions at the end read text and selection back through automation calls.
 */
#include "merivo/support/TestWord.h"

#include <map>

#include <merivo/wordproc/DocumentFiles.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::test {

// Serves the test documents under paths of their own and hands every other call on.
class TTestWord::TFiles : public wordproc::IDocumentFiles {
 public:
  explicit TFiles(std::shared_ptr<wordproc::IDocumentFiles> next) : FNext(std::move(next)) {}

  // Nothing is written to disk: the path is only a key. The counter makes each one new, starting
  // with 1.docx, and the description is copied, so the caller's may be a temporary.
  std::string Add(const TTestDocument& document) {
    const std::string path = "/merivo-test-documents/" + std::to_string(++FCount) + ".docx";
    FDocuments.emplace(path, document);
    return path;
  }

  // Each opening of a stored path builds a fresh document, so edits to an earlier one do not show
  // in it.
  std::shared_ptr<wordproc::TDocument> Open(const std::string& path) override {
    const auto it = FDocuments.find(path);
    if (it != FDocuments.end())
      return it->second.Build();
    return Next().Open(path);
  }
  void Save(const wordproc::TDocument& document, const std::string& path, int fileFormat) override {
    Next().Save(document, path, fileFormat);
  }
  void Print(const wordproc::TDocument& document) override { Next().Print(document); }
  void Show(const wordproc::TDocument& document) override { Next().Show(document); }
  std::shared_ptr<wordproc::TFragment> ReadInsertion(
      const std::string& path, wordproc::TDocument& into,
      const wordproc::TInsertionPlace& place) override {
    return Next().ReadInsertion(path, into, place);
  }

 private:
  // Without a next layer the stored documents still open, while every other request ends in an
  // EOleException.
  wordproc::IDocumentFiles& Next() const {
    if (!FNext)
      throw EOleException("No file support is installed in this test");
    return *FNext;
  }

  std::shared_ptr<wordproc::IDocumentFiles> FNext;
  std::map<std::string, TTestDocument> FDocuments;
  int FCount = 0;
};

// FFiles is declared before FApp in the class and so is ready when the application is created with
// it.
TTestWord::TTestWord()
    : FFiles(std::make_shared<TFiles>(std::make_shared<wordproc::TDocxFiles>())),
      FApp(wordproc::CreateWordApplication(FFiles)) {}

TTestWord::~TTestWord() = default;

OleVariant TTestWord::Open(const TTestDocument& document) {
  const std::string path = FFiles->Add(document);
  return FApp.Get("Documents").Call("Open", {OleVariant::ByRef(path), false, false, false});
}

OleVariant TTestWord::NewDocument() {
  return FApp.Get("Documents").Call("Add");
}

std::string BodyText(const OleVariant& document) {
  return document.Get("Content").Get("Text").AsString();
}

// Reads the text through the application's selection, so whatever was selected before is lost; a
// test that checks the selection has to do so first.
std::string ShapeText(const OleVariant& document, int index) {
  document.Get("Shapes").Call("Item", {index}).Call("Select");
  return document.Get("Application").Get("Selection").Get("Text").AsString();
}

TSelectionState SelectionState(const OleVariant& wordApp) {
  const OleVariant selection = wordApp.Get("Selection");
  return {selection.Get("Start").AsInteger(), selection.Get("End").AsInteger(),
          selection.Get("Text").AsString()};
}

}  // namespace merivo::test
