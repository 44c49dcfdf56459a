#pragma once

#include <memory>
#include <string>
#include <vector>

namespace merivo::wordproc {
class TDocument;
}

namespace merivo::test {

// Describes a document block by block and builds it with the word processor's
// construction functions. In every text, "\r" starts a new paragraph.
class TTestDocument {
 public:
  using TRows = std::vector<std::vector<std::string>>;

  // Paragraphs of the body.
  TTestDocument& Text(const std::string& text, bool bold = false);
  // A table in the body: one entry per row, one text per cell.
  TTestDocument& Table(const TRows& rows);
  // A paragraph of the body holding a text box with the given text.
  TTestDocument& TextBox(const std::string& text);
  // A paragraph of the body holding a text box that holds a table.
  TTestDocument& TextBoxWithTable(const TRows& rows);
  // A paragraph of the body holding a picture: a shape without text.
  TTestDocument& Picture();

  // A new document with these blocks, on an A4 page with 1-inch margins.
  std::shared_ptr<wordproc::TDocument> Build() const;

 private:
  enum class TKind { Text, Table, TextBox, TextBoxTable, Picture };
  struct TBlockSpec {
    TKind Kind;
    std::string Text;
    TRows Rows;
    bool Bold = false;
  };
  std::vector<TBlockSpec> FBlocks;
};

}  // namespace merivo::test
