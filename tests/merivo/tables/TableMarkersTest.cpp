/*
 * Checks how table markers in a document are replaced by the records of a dataset. Each test loads
 * a described document, runs the component on it and compares the resulting text, in which "|"
 * stands for an end-of-cell or end-of-row mark. Where the order or number of visits matters, the
 * recorded automation calls are compared as well.
 */
#include <string>
#include <vector>

#include "merivo/tables/TablesFixture.h"

namespace merivo::test {
namespace {

using TableMarkersTest = TablesFixture;

// The marker row disappears and the row below it is repeated for each record. With one column a
// record ends in two bars, one for the cell and one for the row: "Anna||Bo||Carla||".
const TTestDocument::TRows kNameTable = {{"<#table:ITEMS>"}, {"Name"}};

// The lines of the recorded calls that are one of the given calls.
std::vector<std::string> Only(const std::vector<std::string>& lines,
                              const std::vector<std::string>& calls) {
  // Order and repeats are kept, so a comparison also shows how often and in which sequence the
  // calls came.
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    if (std::find(calls.begin(), calls.end(), line) != calls.end())
      result.push_back(line);
  }
  return result;
}

// The second table has its marker in the second cell and in another letter case. The "n" beside
// the marker goes with that row, while the literal "*n" puts an "n" into each record's row.
TEST_F(TableMarkersTest, EveryTemplateTableOfTheDatasetIsFilled) {
  Load(TTestDocument()
           .Table(kNameTable)
           .Text("between")
           .Table({{"n", "<#TABLE:Items>"}, {"*n", "Qty"}}));
  FMerivo.ParseTablesForDataset(&Items(), "ITEMS");
  EXPECT_EQ(Marked(BodyText(FDoc)), "Anna||Bo||Carla||between\rn|2||n|10||n|1||\r");
}

// Both datasets are named ITEMS, so it is the name of the list entry, not the dataset's own, that
// ties a dataset to its marker. Three records and one record give three "a" rows and one "b" row,
// and the "end" row below stays as it is.
TEST_F(TableMarkersTest, TwoDatasetsFillTheirOwnRowsOfOneTable) {
  Load(TTestDocument().Table(
      {{"<#table:A>", ""}, {"*a", "Name"}, {"<#table:B>", ""}, {"*b", "Qty"}, {"end", ""}}));
  FMerivo.DataSetList().Add();
  FMerivo.DataSetList().Add();
  FMerivo.DataSetList().GetDsItem(0)->SetDsName("a");
  FMerivo.DataSetList().GetDsItem(0)->Dataset = &Items();
  FMerivo.DataSetList().GetDsItem(1)->SetDsName("b");
  FMerivo.DataSetList().GetDsItem(1)->Dataset = &FewItems(1);

  FMerivo.FillTablesFromList();

  EXPECT_EQ(Marked(BodyText(FDoc)), "a|Anna||a|Bo||a|Carla||b|2||end|||\r");
}

TEST_F(TableMarkersTest, FreeStandingMarkersBecomeTablesTextBoxesFirst) {
  LoadRecorded(
      TTestDocument().Text("a <#table:items> b").TextBox("<#Table:Items>").Text("<#table:ITEMS>"));

  FMerivo.ParseTablesForDataset(&FewItems(1), "ITEMS");

  // A caption row comes first, then the record: the null note leaves its cell empty, and 1234.567
  // is shown as 1,234.57.
  const std::string table = "Name|Note|Qty|Price||Anna||2|1,234.57||";
  EXPECT_EQ(Marked(ShapeText(FDoc, 1)), table + "\r");
  // The marker inside a paragraph splits it; the text box's own paragraph stays between.
  EXPECT_EQ(Marked(BodyText(FDoc)), "a \r" + table + " b\r\r" + table + "\r");
  // Three tables were made, but the one inside the text box is not part of this count.
  EXPECT_EQ(TableCount(), 2);

  // A table starts with one row and a column for each of the four fields.
  const std::string add = "Doc.Tables.Add(Word.Selection.Range, 1, 4)";
  // The stories are gone over for template tables first, then for free-standing markers.
  EXPECT_EQ(Only(FRecorder.Lines(), {"Doc.Shapes.Item(1).Select()", "Doc.Content.Select()", add}),
            (std::vector<std::string>{"Doc.Shapes.Item(1).Select()", "Doc.Content.Select()",
                                      "Doc.Shapes.Item(1).Select()", add, "Doc.Content.Select()",
                                      add, add}));
}

// A closed dataset removes the marker and leaves no table, while a null dataset leaves the text as
// it was. The document is loaded again in between because the first run has used up the markers.
TEST_F(TableMarkersTest, MarkerOfAClosedDatasetVanishesWithoutADatasetItStays) {
  Load(TTestDocument().Text("a<#table:ITEMS>b").TextBox("<#table:ITEMS>"));
  FMerivo.ParseTablesForDataset(&Items(false), "ITEMS");
  EXPECT_EQ(BodyText(FDoc), "ab\r\r");
  EXPECT_EQ(ShapeText(FDoc, 1), "\r");
  EXPECT_EQ(TableCount(), 0);

  Load(TTestDocument().Text("a<#table:ITEMS>b").TextBox("<#table:ITEMS>"));
  FMerivo.ParseTablesForDataset(nullptr, "ITEMS");
  EXPECT_EQ(BodyText(FDoc), "a<#table:ITEMS>b\r\r");
  EXPECT_EQ(ShapeText(FDoc, 1), "<#table:ITEMS>\r");
}

TEST_F(TableMarkersTest, WithoutAutoTablesOnlyTemplateTablesAreFilled) {
  Load(TTestDocument().Table(kNameTable).Text("<#table:ITEMS>"));
  FMerivo.SetAutoTables(false);
  FMerivo.ParseTablesForDataset(&Items(), "ITEMS");
  EXPECT_EQ(Marked(BodyText(FDoc)), "Anna||Bo||Carla||<#table:ITEMS>\r");
}

// The empty recording shows more than the unchanged text does: with the step excluded, not even a
// selection is made.
TEST_F(TableMarkersTest, WithoutTheTableStepNothingIsTouched) {
  LoadRecorded(TTestDocument().Table(kNameTable).Text("<#table:ITEMS>"));
  TWRSteps steps = TWRSteps::All();
  steps.Exclude(rs30_FillTables);
  FMerivo.SetSteps(steps);
  FMerivo.ParseTablesForDataset(&Items(), "ITEMS");
  EXPECT_EQ(Marked(BodyText(FDoc)), "<#table:ITEMS>||Name||<#table:ITEMS>\r");
  EXPECT_TRUE(FRecorder.Lines().empty());
}

TEST_F(TableMarkersTest, TableOfOnlyAMarkerRowGoesAndEveryOtherTableIsVisitedOnce) {
  LoadRecorded(TTestDocument()
                   .Table({{"<#table:ITEMS>"}})
                   .Text("x")
                   .Table(kNameTable)
                   .Text("y")
                   .Table({{"<#table:ITEMS>"}, {"Qty"}}));

  FMerivo.ParseTablesForDataset(&Items(), "ITEMS");

  // The first table has no row below its marker and is deleted, so the second moves up to index 1.
  // That index is therefore selected twice, then index 2, and index 3 is never reached. Moving on
  // after the deletion would skip the "Name" table.
  EXPECT_EQ(Marked(BodyText(FDoc)), "x\rAnna||Bo||Carla||y\r2||10||1||\r");
  EXPECT_EQ(Only(FRecorder.Lines(), {"Doc.Tables.Item(1).Select()", "Doc.Tables.Item(2).Select()",
                                     "Doc.Tables.Item(3).Select()"}),
            (std::vector<std::string>{"Doc.Tables.Item(1).Select()", "Doc.Tables.Item(1).Select()",
                                      "Doc.Tables.Item(2).Select()"}));
}

}  // namespace
}  // namespace merivo::test
