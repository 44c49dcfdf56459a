/*
 * Checks how the field values of a dataset's current record replace tags in the body and text
 * boxes of a Word document. The tests open queries on the fixture's SQLite database and pass the
 * dataset to ParseDataset with a tag start and a postfix. The result is read back as text in which
 * \r ends a paragraph. Where the number or order of searches matters, the document is loaded with
 * LoadRecorded and the recorded calls are compared too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include "merivo/data/SQLiteDatabase.h"
#include "merivo/support/ComponentFixture.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::ShapeText;
using test::TTestDocument;

// Three customers; the third one's values carry blanks and line breaks, and an empty note.
const char* const kCustomers =
    "CREATE TABLE CUST (ID INTEGER, NAME VARCHAR(30), NAME2 VARCHAR(30), NOTE TEXT);"
    "INSERT INTO CUST VALUES (1, 'Anna', 'Berg', 'first');"
    "INSERT INTO CUST VALUES (2, 'Bo', 'Ek', 'second');"
    "INSERT INTO CUST VALUES (3, '  Carla ' || char(13, 10), char(9) || 'Dahl', '');";

class FieldTagsTest : public test::TComponentFixture {
 protected:
  TDataSet* Customers() { return FDatabase.Open("SELECT * FROM CUST ORDER BY ID"); }

  TSQLiteDatabase FDatabase{kCustomers};
};

TEST_F(FieldTagsTest, FieldListPutsLongerNamesFirst) {
  TDataSet* dataSet = FDatabase.Open("SELECT 1 AS A, 2 AS ABC, 3 AS AB, 4 AS ABCD");
  TStringList list;
  // GetFieldsList replaces what the list held, so this entry must be missing from the expected
  // text.
  list.Add("left over");
  FMerivo.GetFieldsList(dataSet, list);
  EXPECT_EQ(list.Text(), "ABCD\nABC\nAB\nA\n");
}

TEST_F(FieldTagsTest, CurrentRecordFillsTagsOfAnyCaseTrimmed) {
  Load(TTestDocument().Text("Dear <#cust.name> <#Cust.Name2>, note: [<#CUST.NOTE>] <#CUST.AGE>"));
  TDataSet* customers = Customers();
  customers->Next();
  customers->Next();

  // The tags match although their case differs from the start given here. Blanks, tabs and line
  // breaks at the ends of a value are dropped, so a tab followed by Dahl shows as Dahl.
  FMerivo.ParseDataset(customers, "<#CUST.", ">");

  // An empty value removes its tag; a field the dataset lacks keeps its tag.
  EXPECT_EQ(BodyText(FDoc), "Dear Carla Dahl, note: [] <#CUST.AGE>\r");
  // Filling tags must not move the dataset off the record the caller chose.
  EXPECT_EQ(customers->RecNo(), 3);
}

TEST_F(FieldTagsTest, LongerNameIsReplacedFirstWithoutPostfix) {
  Load(TTestDocument().Text("<#CUST.NAME2 and <#CUST.NAME"));
  // With no postfix a tag ends where the field name ends, so NAME2 has to be replaced before NAME;
  // the other order would turn <#CUST.NAME2 into Anna2.
  FMerivo.ParseDataset(Customers(), "<#CUST.", "");
  EXPECT_EQ(BodyText(FDoc), "Berg and Anna\r");
}

TEST_F(FieldTagsTest, UnusableDatasetKeepsTagsForOnTag) {
  TDataSet* closed = FDatabase.Query("SELECT * FROM CUST");
  TDataSet* empty = FDatabase.Open("SELECT * FROM CUST WHERE ID > 3");
  std::vector<std::string> offered;
  FMerivo.SetOnTag([&](TObject*, std::string& value) { offered.push_back(value); });

  // The set from Query is never opened and ID > 3 matches no row, so the cases are no dataset, an
  // inactive one and one without a record.
  for (TDataSet* dataSet : {static_cast<TDataSet*>(nullptr), closed, empty}) {
    SCOPED_TRACE(dataSet ? dataSet->Active() ? "empty" : "closed" : "none");
    offered.clear();
    Load(TTestDocument().Text("<#CUST.NAME>").TextBox("<#CUST.ID>"));
    FMerivo.ParseDataset(dataSet, "<#CUST.", ">");
    EXPECT_EQ(BodyText(FDoc), "<#CUST.NAME>\r\r");
    EXPECT_EQ(ShapeText(FDoc, 1), "<#CUST.ID>\r");

    FMerivo.ParseFoundTags();
    // ParseFoundTags offers the text between the marks, the text box's tag before the body's.
    EXPECT_EQ(offered, (std::vector<std::string>{"CUST.ID", "CUST.NAME"}));
  }
}

TEST_F(FieldTagsTest, TextBoxesAreFilledBeforeTheBody) {
  LoadRecorded(
      TTestDocument().TextBox("<#CUST.NAME>").Text("<#CUST.ID>").TextBox("x <#CUST.NAME2>"));
  FMerivo.ParseDataset(Customers(), "<#CUST.", ">");

  EXPECT_EQ(ShapeText(FDoc, 1), "Anna\r");
  EXPECT_EQ(ShapeText(FDoc, 2), "x Berg\r");
  EXPECT_EQ(BodyText(FDoc), "\r1\r\r");

  std::vector<std::string> selects;
  for (const std::string& line : FRecorder.LinesStartingWith("Doc.")) {
    if (line.ends_with("Select()") || line.starts_with("Doc.Shapes.Count"))
      selects.push_back(line);
  }
  // The body is searched for the tag start, then the text boxes and the body are filled.
  EXPECT_EQ(selects,
            (std::vector<std::string>{"Doc.Content.Select()", "Doc.Shapes.Count -> 2",
                                      "Doc.Shapes.Item(1).Select()", "Doc.Shapes.Item(2).Select()",
                                      "Doc.Content.Select()"}));
}

TEST_F(FieldTagsTest, DocumentWithoutTheTagStartCostsOneSearch) {
  // <#CUST> lacks the full stop of the tag start, so it does not count as a match.
  LoadRecorded(TTestDocument().Text("<#ORDERS.NAME>").TextBox("<#CUST>"));
  FMerivo.ParseDataset(Customers(), "<#CUST.", ">");
  EXPECT_EQ(BodyText(FDoc), "<#ORDERS.NAME>\r\r");
  // The failed search of the body and of the text box is all that happens.
  const auto finds = FRecorder.LinesStartingWith("Word.Selection.Find.Execute");
  ASSERT_EQ(finds.size(), 2u);
  for (const std::string& line : finds)
    EXPECT_TRUE(line.ends_with(", 0) -> False")) << line;
}

}  // namespace
}  // namespace merivo
