#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <merivo/core/Merivo.h>
#include <merivo/wordproc/docx/Office.h>
#include "merivo/data/SQLiteDatabase.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/TestWord.h"
#include "merivo/tables/TablesFixture.h"

namespace merivo::test {
namespace {

const char* const kItems =
    "CREATE TABLE ITEMS (NAME VARCHAR(10), QTY INTEGER, PRICE CURRENCY);"
    "INSERT INTO ITEMS VALUES ('Anna', 2, 1234.567);"
    "INSERT INTO ITEMS VALUES ('Bo', 10, 5.5);"
    "INSERT INTO ITEMS VALUES ('Carla', 1, 1000000);";

const char* const kInvoice =
    "Item|Price|Unit||Anna|1,234.57|pcs||Bo|5.50|pcs||Carla|1,000,000.00|pcs||Total||||";
const char* const kAllItems = "NAME|QTY|PRICE||Anna|2|1,234.57||Bo|10|5.50||Carla|1|1,000,000.00||";

// Whole reports on the template fixture: "Invoice", a template table of ITEMS between a
// heading and a totals row, a text box holding the marker of ITEMS, the paragraphs
// "All items:" with the marker of ITEMS and "Dear:" with the marker of DEAR, a pool query
// DEAR, and "End".
class TablesReportTest : public ::testing::Test {
 protected:
  TablesReportTest() {
    FReport.SetFilename(FixturePath("tables", "report.docx"));
    TWRDSItem* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
    item->SetDsName("Items");
    item->Dataset = FDatabase.Open("SELECT * FROM ITEMS ORDER BY NAME");
    FReport.SetOnNeedSQL(
        [this](TObject*, std::string sql, TDataSet*& result) { result = FDatabase.Open(sql); });
  }

  std::string Body() { return Marked(BodyText(FReport.WordDoc())); }
  std::string Box() { return Marked(ShapeText(FReport.WordDoc(), 1)); }

  TSQLiteDatabase FDatabase{kItems};
  TDocxWordScope FWord;
  TMerivo FReport{nullptr};
};

TEST_F(TablesReportTest, TemplateTableAndMarkersOfBindingsAndPoolAreFilled) {
  FReport.Parse();
  EXPECT_EQ(Box(), std::string(kAllItems) + "\r");
  EXPECT_EQ(Body(), std::string("Invoice\r") + kInvoice + "Box above.\rAll items:\r" + kAllItems +
                        "\rDear:\rNAME||Anna||Carla||\rEnd\r");

  // The saved report reads the same in LibreOffice.
  TScratchFolder folder;
  FReport.SaveDoc(folder.File("report.docx"));
  const std::string text = wordproc::ConvertWithOffice(folder.File("report.docx"), "txt",
                                                       folder.Path(), "the check", "report.docx");
  std::stringstream read;
  read << std::ifstream(text).rdbuf();
  // Its text export writes every cell on a line of its own.
  const std::string lines = read.str();
  for (const char* cells :
       {"Invoice\nItem\nPrice\nUnit\nAnna\n1,234.57\npcs\nBo\n5.50\npcs\nCarla\n"
        "1,000,000.00\npcs\nTotal\n",
        "All items:\nNAME\nQTY\nPRICE\nAnna\n2\n1,234.57\nBo\n10\n5.50\nCarla\n1\n"
        "1,000,000.00\n",
        "Dear:\nNAME\nAnna\nCarla\n"}) {
    EXPECT_NE(lines.find(cells), std::string::npos) << cells << " in\n" << lines;
  }
  EXPECT_EQ(lines.find("<#"), std::string::npos) << lines;
}

TEST_F(TablesReportTest, WithoutTheTableStepEveryMarkerStays) {
  TWRSteps steps = TWRSteps::All();
  steps.Exclude(rs30_FillTables);
  FReport.SetSteps(steps);
  FReport.Parse();
  EXPECT_EQ(Box(), "<#table:items>\r");
  EXPECT_EQ(Body(),
            "Invoice\rItem|Price|Unit||<#table:ITEMS>||||Name|Price:#,##0.00|*pcs||Total||||"
            "Box above.\rAll items:\r<#Table:Items>\rDear:\r<#table:DEAR>\rEnd\r");
}

TEST_F(TablesReportTest, WithoutAutoTablesOnlyTheTemplateTableIsFilled) {
  FReport.SetAutoTables(false);
  FReport.Parse();
  EXPECT_EQ(Box(), "<#table:items>\r");
  EXPECT_EQ(Body(), std::string("Invoice\r") + kInvoice +
                        "Box above.\rAll items:\r<#Table:Items>\rDear:\r<#table:DEAR>\rEnd\r");
}

}  // namespace
}  // namespace merivo::test
