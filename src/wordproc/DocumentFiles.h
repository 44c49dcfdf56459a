#pragma once

#include <memory>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo::wordproc {

class TDocument;
struct TFragment;
struct TInsertionPlace;

// File access of the word processor: what Documents.Open, Document.SaveAs,
// Document.PrintOut and Application.Visible := True hand over. Failures are raised as
// EOleException with a message naming the file and what is wrong.
class MERIVO_EXPORT IDocumentFiles {
 public:
  virtual ~IDocumentFiles() = default;

  // Reads the file at path (an absolute path) into a new document.
  virtual std::shared_ptr<TDocument> Open(const std::string& path) = 0;
  // Writes the document to path (an absolute path) in the given format (the FileFormat
  // argument of SaveAs: 0 for a Word document).
  virtual void Save(const TDocument& document, const std::string& path, int fileFormat) = 0;
  // Prints the document.
  virtual void Print(const TDocument& document) = 0;
  // Hands the document to the user (writes it to a file and opens a viewer on it).
  virtual void Show(const TDocument& document) = 0;
  // Reads the file at path (an absolute path) as content to insert into a document at a
  // place (Selection.InsertFile): an HTML file, its name ending in .htm or .html.
  virtual std::shared_ptr<TFragment> ReadInsertion(const std::string& path, TDocument& into,
                                                   const TInsertionPlace& place) = 0;
};

}  // namespace merivo::wordproc
