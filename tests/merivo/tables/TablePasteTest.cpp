#include <string>
#include <vector>

#include "merivo/support/DocxWord.h"
#include "merivo/tables/FailingWord.h"
#include "merivo/tables/TablesFixture.h"

namespace merivo::test {
namespace {

class TablePasteTest : public TablesFixture {
 protected:
  // A body of three paragraphs with the insertion point in the empty middle one.
  void LoadAtEmptyParagraph() {
    Load(TTestDocument().Text("before\r\rafter"));
    Select(7, 7);
  }

  // The fixture on a page that leaves 432 points for the text, with its marker paragraph
  // emptied and the insertion point in it.
  void LoadLetter() {
    LoadFileRecorded(FixturePath("tables", "letter.docx"));
    Select(7, 17);
    FWord.App().Put("Selection", "");
    FRecorder.Clear();
  }
};

const char* const kCaptions = "Name|Note|Qty|Price||";
const char* const kRecords = "Anna||2|1,234.57||Bo|fragile|10|5.50||Carla||1|1,000,000.00||";

TEST_F(TablePasteTest, CaptionRowThenOneRowPerRecord) {
  LoadAtEmptyParagraph();
  TMemDataSet& items = Items();
  items.Next();

  FMerivo.PasteSingleTable(&items, true);

  const std::string body = BodyText(FDoc);
  EXPECT_EQ(Marked(body), std::string("before\r") + kCaptions + kRecords + "\rafter\r");
  EXPECT_EQ(TableCount(), 1);
  // The insertion point stands after the text typed into the last cell.
  const TSelectionState selection = SelectionState(FWord.App());
  const int64_t lastText = static_cast<int64_t>(body.find("1,000,000.00") + 12);
  EXPECT_EQ(selection.Start, lastText);
  EXPECT_EQ(selection.End, lastText);
  ExpectCursorRestored(items, 2);
}

TEST_F(TablePasteTest, WithoutCaptionsTheFirstRecordFillsTheFirstRow) {
  LoadAtEmptyParagraph();
  TMemDataSet& items = Items();
  FMerivo.PasteSingleTable(&items, false);
  EXPECT_EQ(Marked(BodyText(FDoc)), std::string("before\r") + kRecords + "\rafter\r");
  ExpectCursorRestored(items, 1);
}

TEST_F(TablePasteTest, OneRecordWithCaptionsGivesTwoRows) {
  LoadAtEmptyParagraph();
  FMerivo.PasteSingleTable(&FewItems(1), true);
  EXPECT_EQ(Marked(BodyText(FDoc)),
            std::string("before\r") + kCaptions + "Anna||2|1,234.57||\rafter\r");
}

TEST_F(TablePasteTest, NoDatasetClosedOrEmptyDatasetLeavesTheDocumentAlone) {
  TMemDataSet& closed = Items(false);
  TMemDataSet& empty = FewItems(0);
  for (TDataSet* dataSet : {static_cast<TDataSet*>(nullptr), static_cast<TDataSet*>(&closed),
                            static_cast<TDataSet*>(&empty)}) {
    LoadAtEmptyParagraph();
    FMerivo.PasteSingleTable(dataSet, true);
    EXPECT_EQ(BodyText(FDoc), "before\r\rafter\r");
    EXPECT_EQ(TableCount(), 0);
    const TSelectionState selection = SelectionState(FWord.App());
    EXPECT_EQ(selection.Start, 7);
    EXPECT_EQ(selection.End, 7);
  }
}

TEST_F(TablePasteTest, BoldIsPutOnlyWhenCaptionsAreBold) {
  for (const bool bold : {true, false}) {
    SCOPED_TRACE(bold);
    FRecorder.Clear();
    LoadRecorded(TTestDocument().Text(""));
    FMerivo.SetTableCaptionsBold(bold);
    FMerivo.PasteSingleTable(&FewItems(1), true);

    std::vector<std::string> expected;
    if (bold) {
      // Bold on before each caption, off before each data cell.
      expected.assign(4, "Word.Selection.Font.Bold := 1");
      expected.insert(expected.end(), 4, "Word.Selection.Font.Bold := 0");
    }
    EXPECT_EQ(FRecorder.LinesStartingWith("Word.Selection.Font"), expected);
    EXPECT_EQ(Marked(BodyText(FDoc)), std::string(kCaptions) + "Anna||2|1,234.57||\r");
  }
}

struct WidthCase {
  int First;
  int Second;
  int FirstPoints;
  int SecondPoints;
};

class TablePasteWidthTest : public TablePasteTest,
                            public ::testing::WithParamInterface<WidthCase> {};

// The fixture's page leaves 432 points for the text; a table of two columns is
// made with two columns of 216 points.
TEST_P(TablePasteWidthTest, ColumnsShareTheTableWidthByDisplayWidth) {
  LoadLetter();
  TMemDataSet& widths = NewDataSet("W");
  widths.AddFieldDef("A", TFieldType::ftString);
  widths.AddFieldDef("B", TFieldType::ftString);
  widths.AppendRecord({Text("a"), Text("b")});
  widths.Open();
  widths.Fields(0)->SetDisplayWidth(GetParam().First);
  widths.Fields(1)->SetDisplayWidth(GetParam().Second);

  FMerivo.PasteSingleTable(&widths, true);

  const std::string table = "Doc.Tables.Add(Word.Selection.Range, 1, 2)";
  std::vector<std::string> setWidths;
  for (const std::string& line : FRecorder.LinesStartingWith(table + ".Columns.Item")) {
    if (line.find("SetWidth") != std::string::npos)
      setWidths.push_back(line);
  }
  EXPECT_EQ(setWidths,
            (std::vector<std::string>{table + ".Columns.Item(1).SetWidth(&" +
                                          std::to_string(GetParam().FirstPoints) + ", 0)",
                                      table + ".Columns.Item(2).SetWidth(&" +
                                          std::to_string(GetParam().SecondPoints) + ", 0)"}));
  OleVariant columns = FDoc.Get("Tables").Call("Item", {1}).Get("Columns");
  EXPECT_EQ(columns.Call("Item", {1}).Get("Width").AsDouble(), GetParam().FirstPoints);
  EXPECT_EQ(columns.Call("Item", {2}).Get("Width").AsDouble(), GetParam().SecondPoints);
  EXPECT_EQ(Marked(BodyText(FDoc)), "Widths\rA|B||a|b||\rEnd\r");
}

// 6 and 58 of 64 give 40.5 and 391.5 points: halves go to the even neighbour. 2 of 64
// would give 13.5 points, too narrow to show its caption: the column gets 0.4 inch, and
// the other what is left.
INSTANTIATE_TEST_SUITE_P(Widths, TablePasteWidthTest,
                         ::testing::Values(WidthCase{10, 30, 108, 324}, WidthCase{6, 58, 40, 392},
                                           WidthCase{2, 62, 29, 403}));

TEST_F(TablePasteTest, ZeroDisplayWidthsKeepEqualColumnsAndFillTheTable) {
  LoadLetter();
  TMemDataSet& items = FewItems(1);
  for (int i = 0; i < items.FieldCount(); ++i)
    items.Fields(i)->SetDisplayWidth(0);

  FMerivo.PasteSingleTable(&items, true);

  EXPECT_TRUE(FRecorder.LinesStartingWith("Doc.Tables.Add(Word.Selection.Range, 1, 4).Columns.Item")
                  .empty());
  EXPECT_EQ(Marked(BodyText(FDoc)),
            std::string("Widths\r") + kCaptions + "Anna||2|1,234.57||\rEnd\r");
}

// A data source whose second record cannot be read.
class TBrokenItems : public TMemDataSet {
 public:
  TBrokenItems() : TMemDataSet(nullptr) {}

 protected:
  TFieldValue InternalValue(int recordIndex, int fieldIndex) const override {
    if (recordIndex == 1)
      throw Exception("ITEMS: record 2 is damaged");
    return TMemDataSet::InternalValue(recordIndex, fieldIndex);
  }
};

TEST_F(TablePasteTest, FailureHalfWayKeepsThePartAndRestoresTheCursor) {
  // The word processor fails at the fifth text typed: the first record's name.
  LoadAtEmptyParagraph();
  TFailingWord failing("TypeText", 5);
  TMerivoTestAccess::Attach(FMerivo, failing.Wrap(FWord.App()), failing.Wrap(FDoc));
  TMemDataSet& items = Items();
  items.Last();
  FMerivo.PasteSingleTable(&items, true);
  EXPECT_EQ(failing.Calls(), 5);
  EXPECT_EQ(Marked(BodyText(FDoc)), std::string("before\r") + kCaptions + "|||||\rafter\r");
  ExpectCursorRestored(items, 3);

  // The dataset fails on its second record.
  LoadAtEmptyParagraph();
  TBrokenItems broken;
  broken.AddFieldDef("NAME", TFieldType::ftString, "Name", 10);
  for (const char* name : {"Anna", "Bo", "Carla"})
    broken.AppendRecord({Text(name)});
  broken.Open();
  FMerivo.PasteSingleTable(&broken, true);
  EXPECT_EQ(Marked(BodyText(FDoc)), "before\rName||Anna||||\rafter\r");
  ExpectCursorRestored(broken, 1);
}

}  // namespace
}  // namespace merivo::test
