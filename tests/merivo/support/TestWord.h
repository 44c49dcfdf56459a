#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <merivo/host/OleVariant.h>
#include "merivo/support/TestDocument.h"

namespace merivo::test {

// A word processor instance of a test's own. Documents described with TTestDocument are
// opened through its Documents.Open; every other file goes to the .docx file support.
class TTestWord {
 public:
  TTestWord();
  ~TTestWord();
  TTestWord(const TTestWord&) = delete;
  TTestWord& operator=(const TTestWord&) = delete;

  const OleVariant& App() const { return FApp; }
  // Opens a new document built from the description (Documents.Open) and returns it.
  OleVariant Open(const TTestDocument& document);
  // A new, empty document (Documents.Add).
  OleVariant NewDocument();

 private:
  class TFiles;
  std::shared_ptr<TFiles> FFiles;
  OleVariant FApp;
};

// The text of the document's body, with its paragraph and table marks.
std::string BodyText(const OleVariant& document);
// The text of the document's shape (1-based); selects the shape.
std::string ShapeText(const OleVariant& document, int index);

// The application's current selection.
struct TSelectionState {
  int64_t Start = 0;
  int64_t End = 0;
  std::string Text;
};
TSelectionState SelectionState(const OleVariant& wordApp);

}  // namespace merivo::test
