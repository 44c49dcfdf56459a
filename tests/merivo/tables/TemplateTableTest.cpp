/*
 * Checks how a table with a marker row is filled from a dataset in a Word document. The tests load
 * a document holding such a table, call ParseTablesForDataset and compare the whole body text, in
 * which a bar closes each cell and one more closes the row. The cursor belongs to the host, so
 * tests also check that it is back in place after the call, even when Word fails on the way.
 */
#include <string>
#include <vector>

#include "merivo/tables/FailingWord.h"
#include "merivo/tables/TablesFixture.h"

namespace merivo::test {
namespace {

using TemplateTableTest = TablesFixture;

// The marker row names the dataset and disappears with the filling; the row below it is the
// template. There, Name is a plain field, the text after the colon in Price is a number format,
// and the leading star makes pcs literal text.
const TTestDocument::TRows kInvoiceTable = {{"Item", "Price", "Unit"},
                                            {"<#table:ITEMS>", "", ""},
                                            {"Name", "Price:#,##0.00", "*pcs"},
                                            {"Total", "", ""}};

TEST_F(TemplateTableTest, TemplateRowIsRepeatedPerRecordBetweenHeadingAndTotals) {
  Load(TTestDocument().Text("Invoice").Table(kInvoiceTable));
  TMemDataSet& items = Items();
  // Moving off the first record makes a missing restore visible: the filling visits all three
  // records and must still end on record 2.
  items.Next();

  FMerivo.ParseTablesForDataset(&items, "ITEMS");

  EXPECT_EQ(Marked(BodyText(FDoc)),
            "Invoice\rItem|Price|Unit||Anna|1,234.57|pcs||Bo|5.50|pcs||"
            "Carla|1,000,000.00|pcs||Total||||\r");
  ExpectCursorRestored(items, 2);
}

// An empty, closed or absent dataset still removes the marker row and leaves one cleared row,
// which reads as three empty cells and the row end: ||||.
TEST_F(TemplateTableTest, FewRecordsOrNoneFillOrClearTheTemplateRow) {
  struct Case {
    const char* Name;
    TDataSet* DataSet;
    const char* Rows;
  };
  const std::vector<Case> cases = {
      {"one record", &FewItems(1), "Anna|1,234.57|pcs||"},
      {"no records", &FewItems(0), "||||"},
      {"closed", &Items(false), "||||"},
      {"none", nullptr, "||||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Load(TTestDocument().Table(kInvoiceTable));
    // The host's own disabling must be left as it is.
    if (c.DataSet)
      c.DataSet->DisableControls();
    const int recNo = c.DataSet && c.DataSet->Active() ? c.DataSet->RecNo() : 0;

    FMerivo.ParseTablesForDataset(c.DataSet, "ITEMS");

    EXPECT_EQ(Marked(BodyText(FDoc)), std::string("Item|Price|Unit||") + c.Rows + "Total||||\r");
    if (c.DataSet) {
      if (c.DataSet->Active()) {
        EXPECT_EQ(c.DataSet->RecNo(), recNo);
      }
      // The count of 1 comes from the DisableControls call above, so any disabling done by the
      // filling must be undone exactly.
      EXPECT_EQ(c.DataSet->DisableCount(), 1);
      EXPECT_EQ(c.DataSet->BookmarkCount(), 0);
    }
  }
}

TEST_F(TemplateTableTest, CellsShowFieldsFormatsOrLiterals) {
  const std::string longText(1200, 'x');
  // One star is taken off, so **x gives *x, while a star alone is kept. *Total: keeps its colon
  // because a literal is not split into name and format, and Qty: with an empty format shows the
  // plain value. Of the 1200 letters, 1000 remain.
  const std::vector<std::string> cells = {"Amount:0.00", "Note:0.00", "Note",        "*", "**x", "",
                                          "Qty:",        "*Total:",   "*" + longText};
  std::vector<std::string> markerRow(cells.size());
  markerRow[0] = "<#table:items>";
  Load(TTestDocument().Table({markerRow, cells}));

  FMerivo.ParseTablesForDataset(&Items(), "ITEMS");

  // A field that does not exist and a value that is no number show the name; a null
  // value is empty with a format and shows its own empty text without one.
  const std::string literals = "*|*x||";
  const std::string tail = "|Total:|" + longText.substr(0, 1000) + "||";
  EXPECT_EQ(Marked(BodyText(FDoc)), "Amount|||" + literals + "2" + tail +                  //
                                        "Amount|Note|fragile|" + literals + "10" + tail +  //
                                        "Amount|||" + literals + "1" + tail + "\r");
}

TEST_F(TemplateTableTest, WordFailureHalfWayReachesTheCallerAfterTheCursorIsRestored) {
  Load(TTestDocument().Table(kInvoiceTable));
  // Three records need two rows besides the template row, so a failure at the second insertion
  // stops the walk with Anna still missing.
  TFailingWord failing("InsertRows", 2);
  TMerivoTestAccess::Attach(FMerivo, failing.Wrap(FWord.App()), failing.Wrap(FDoc));
  TMemDataSet& items = Items();
  items.Next();

  EXPECT_THROW(FMerivo.ParseTablesForDataset(&items, "ITEMS"), EOleException);

  // The walk goes from the last record up: Carla and Bo were written.
  EXPECT_EQ(Marked(BodyText(FDoc)),
            "Item|Price|Unit||Bo|5.50|pcs||Carla|1,000,000.00|pcs||Total||||\r");
  ExpectCursorRestored(items, 2);
}

}  // namespace
}  // namespace merivo::test
