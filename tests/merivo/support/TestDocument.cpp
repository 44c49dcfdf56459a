/*
 * Turns a description made of blocks into a document of the word processor's model, without
 * reading a file. The chained methods only note their blocks in call order; Build then appends
 * them to the main story one after another and normalizes the document once at the end. Body,
 * table cells and text box stories are filled by the same two helpers. Build leaves the
 * description unchanged and makes a new document at each call.
 */
#include "merivo/support/TestDocument.h"

#include <algorithm>

#include <merivo/wordproc/docx/ShapeXml.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::test {

namespace {

using namespace merivo::wordproc;

// Measures are in twips, 1440 to the inch. kTextWidthTwips is worked out from this page width and
// these margins, so they have to change together.
const char* const kSectionProps =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
    "</w:sectPr>";
// A VML text box whose content the file layer writes at its story marker.
const std::string kTextBoxXml =
    std::string(
        "<w:r><w:pict><v:shape type=\"#_x0000_t202\" "
        "style=\"width:216pt;height:72pt\"><v:textbox><w:txbxContent>") +
    kStoryMarker + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
const char* const kPictureXml = "<w:r><w:drawing><wp:inline/></w:drawing></w:r>";
// The text width of the page: 11906 less both margins.
constexpr int64_t kTextWidthTwips = 9026;
// The width inside a text box, in twips (3 inches).
constexpr int64_t kTextBoxWidthTwips = 4320;

// Keeps empty parts, so n separators give n + 1 paragraphs: "before\r\rafter" gives "before", ""
// and "after", and an empty text gives one empty part.
std::vector<std::string> SplitParagraphs(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', from)) {
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  parts.push_back(text.substr(from));
  return parts;
}

void AppendText(TBlockContainer& container, const std::string& text, bool bold) {
  for (const std::string& part : SplitParagraphs(text)) {
    TParagraph& paragraph = container.AppendParagraph();
    // An empty part still gets its paragraph, only without a run.
    if (!part.empty())
      paragraph.AppendRun(part, TCharFormat{bold, {}});
  }
}

// The longest row sets the number of grid columns, and shorter rows are not padded with cells. The
// columns share the text width equally in whole twips: four get 9026 / 4 = 2256 each, and the 2
// twips left over are dropped.
void AppendTable(TBlockContainer& container, const TTestDocument::TRows& rows) {
  TTable& table = container.AppendTable();
  size_t columns = 0;
  for (const auto& cells : rows)
    columns = std::max(columns, cells.size());
  // Without rows, or with rows that have no cells, the count is 0 and the division below must not
  // be reached.
  if (columns > 0) {
    table.SetGridTwips(
        std::vector<int64_t>(columns, kTextWidthTwips / static_cast<int64_t>(columns)));
  }
  for (const auto& cells : rows) {
    TRow& row = table.AppendRow();
    // Each cell gets at least one paragraph, since even an empty text splits into one part.
    for (const std::string& text : cells)
      AppendText(row.AppendCell(), text, false);
  }
}

}  // namespace

TTestDocument& TTestDocument::Text(const std::string& text, bool bold) {
  FBlocks.push_back({TKind::Text, text, {}, bold});
  return *this;
}

TTestDocument& TTestDocument::Table(const TRows& rows) {
  FBlocks.push_back({TKind::Table, {}, rows});
  return *this;
}

TTestDocument& TTestDocument::TextBox(const std::string& text) {
  FBlocks.push_back({TKind::TextBox, text, {}});
  return *this;
}

TTestDocument& TTestDocument::TextBoxWithTable(const TRows& rows) {
  FBlocks.push_back({TKind::TextBoxTable, {}, rows});
  return *this;
}

TTestDocument& TTestDocument::Picture() {
  FBlocks.push_back({TKind::Picture, {}, {}});
  return *this;
}

std::shared_ptr<TDocument> TTestDocument::Build() const {
  auto document = std::make_shared<TDocument>();
  document->SetSectionPropsXml(kSectionProps);
  TStory& body = document->Main();
  for (const TBlockSpec& block : FBlocks) {
    switch (block.Kind) {
      case TKind::Text:
        AppendText(body, block.Text, block.Bold);
        break;
      case TKind::Table:
        AppendTable(body, block.Rows);
        break;
      case TKind::TextBox:
      // Both kinds use the same shape in a paragraph of its own and differ only in what fills its
      // story.
      case TKind::TextBoxTable: {
        TShape& shape = body.AppendParagraph().AppendShape(kTextBoxXml, true);
        // Has to agree with the width in kTextBoxXml: 216 points of 20 twips are 4320.
        shape.SetTextWidthTwips(kTextBoxWidthTwips);
        if (block.Kind == TKind::TextBox) {
          AppendText(shape.Story(), block.Text, false);
        } else {
          AppendTable(shape.Story(), block.Rows);
        }
        break;
      }
      case TKind::Picture:
        body.AppendParagraph().AppendShape(kPictureXml, false);
        break;
    }
  }
  document->Normalize();
  return document;
}

}  // namespace merivo::test
