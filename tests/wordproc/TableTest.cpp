/*
 * Drives tables through calls made by name: adding them, walking and inserting rows, deleting
 * rows, asking where the selection is, and putting text over cells. The tests start from a new
 * document or a built model, act on the selection and compare the story's text, where cell ends
 * and row ends appear as \a. Text edits inside a table leave its marks in place, whereas deleting
 * rows or overwriting the whole table changes the structure.
 */
#include <gtest/gtest.h>

#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// Looks the cell up afresh by 1-based numbers, so the same numbers can name another cell once rows
// were inserted or deleted; the InsertRows test relies on that.
OleVariant Cell(const OleVariant& doc, int table, int row, int cell) {
  return doc.Get("Tables")
      .Call("Item", {table})
      .Get("Rows")
      .Call("Item", {row})
      .Get("Cells")
      .Call("Item", {cell});
}

TEST(Tables, AddPutsAOneRowTableAtTheInsertionPointWithEqualColumns) {
  struct Case {
    int64_t at;
    std::string expect;
    int64_t firstCell;
  } cases[] = {
      {0, "\a\a\a\aab\r", 0},    // at a paragraph's start: in front of it
      {1, "a\r\a\a\a\ab\r", 2},  // inside: the paragraph is split
      {2, "ab\r\a\a\a\a\r", 3},  // at its end: an empty paragraph follows
  };
  for (const auto& c : cases) {
    TWord word;
    word.Selection().Call("TypeText", {"ab"});
    word.Select(c.at, c.at);
    // One row of three columns gives three cell marks and a row-end mark. With the point at 1 the
    // text splits behind "a", so the table starts after "a\r", at 2.
    OleVariant table = word.Doc.Get("Tables").Call("Add", {word.Selection().Get("Range"), 1, 3});
    EXPECT_EQ(word.Text(), c.expect) << c.at;
    // Information 12 tells whether the selection is in a table; 13, used further down, gives the
    // row number.
    EXPECT_TRUE(word.Selection().Get("Information", {12}).AsBoolean());
    EXPECT_EQ(word.Start(), c.firstCell);
    // A4 less 2.5 cm margins: 453.6 points shared by three columns.
    EXPECT_DOUBLE_EQ(table.Get("Columns").Get("Width").AsDouble(), 151.2);
    EXPECT_EQ(table.Get("Rows").Get("Count").AsInteger(), 1);
    EXPECT_EQ(table.Get("Columns").Get("Count").AsInteger(), 3);
  }
}

TEST(Tables, MoveRightByCellWalksTheCellsAndAppendsARowAfterTheLast) {
  TWord word;
  OleVariant table = word.Doc.Get("Tables").Call("Add", {word.Selection().Get("Range"), 1, 2});
  // Four moves follow "a" to "d". The second and the fourth start in the last cell of the last row
  // and so append a row, which takes the table from one row to three.
  for (const char* text : {"a", "b", "c", "d", "e"}) {
    word.Selection().Call("TypeText", {text});
    if (std::string(text) != "e")
      word.Selection().Call("MoveRight", {12, 1, 0});
  }
  EXPECT_EQ(word.Text(), "a\ab\a\ac\ad\a\ae\a\a\a\r");
  EXPECT_EQ(table.Get("Rows").Get("Count").AsInteger(), 3);
  EXPECT_EQ(word.Selection().Get("Information", {13}).AsInteger(), 3);
  table.Get("Columns").Call("Item", {2}).Call("SetWidth", {OleVariant::ByRef(100), 0});
  EXPECT_DOUBLE_EQ(table.Get("Columns").Call("Item", {2}).Get("Width").AsDouble(), 100.0);
  EXPECT_EQ(table.Get("Columns").Get("Width").AsInteger(), 9999999);  // widths differ now
}

// Rows "r1", "r2", "r3" of one cell each, then "after".
std::shared_ptr<TDocument> ThreeRows() {
  // A row here takes four positions: two characters, the cell mark and the row-end mark. The rows
  // start at 0, 4 and 8, and "after" starts at 12.
  auto model = std::make_shared<TDocument>();
  AddTable(model->Main(), {{"r1"}, {"r2"}, {"r3"}});
  AddParagraph(model->Main(), "after");
  model->Normalize();
  return model;
}

TEST(Tables, DeletingTheRowsOfTheSelection) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int row;
    std::string expect;
    bool inTable;
    int64_t point;
  } cases[] = {
      {{{"r1"}, {"r2"}, {"r3"}},
       2,
       "r1\a\ar3\a\aafter\r",
       true,
       4},  // the next row takes its place
      {{{"r1"}, {"r2"}, {"r3"}}, 3, "r1\a\ar2\a\aafter\r", false, 8},  // none does: after the table
      {{{"only"}}, 1, "after\r", false, 0},                            // the table disappears
  };
  for (const auto& c : cases) {
    auto model = std::make_shared<TDocument>();
    AddTable(model->Main(), c.rows);
    AddParagraph(model->Main(), "after");
    model->Normalize();
    TModelWord word(model);
    Cell(word.Doc, 1, c.row, 1).Call("Select");
    // Argument 2 removes the whole row, although the selected cell's range leaves out the row-end
    // mark. With row 2 gone, "r3" moves up to 4 and the point is there; with row 3 gone, 8 is the
    // start of "after".
    word.Selection().Get("Cells").Call("Delete", {2});
    EXPECT_EQ(word.Text(), c.expect) << c.row;
    EXPECT_EQ(word.Selection().Get("Information", {12}).AsBoolean(), c.inTable) << c.row;
    EXPECT_EQ(word.Selection().Get("Start").AsInteger(), c.point) << c.row;
  }
  TModelWord word(ThreeRows());
  Cell(word.Doc, 1, 1, 1).Call("Select");
  // The cell's own range is 0 to 3, and the second row begins at 4. That row is covered only in
  // part, yet it is deleted along with the first.
  word.Selection().Call("MoveRight", {1, 3, true});  // into the second row
  word.Selection().Get("Cells").Call("Delete", {2});
  EXPECT_EQ(word.Text(), "r3\a\aafter\r");
}

TEST(Tables, InsertRowsAddsAnEmptyCopyAboveThatKeepsTheCellFormatting) {
  auto model = std::make_shared<TDocument>();
  TTable& table = model->Main().AppendTable();
  // The references row, first and bold point into the model that the application edits. They must
  // stay valid when a row is inserted in front, since the checks at the end compare the copy with
  // them.
  TRow& row = table.AppendRow();
  row.SetPropsXml("<w:trPr><w:cantSplit/></w:trPr>");
  TCell& first = row.AppendCell();
  first.SetPropsXml("<w:tcPr><w:shd w:fill=\"FF0000\"/></w:tcPr>");
  TParagraph& bold = first.AppendParagraph();
  bold.SetPropsXml("<w:pPr><w:jc w:val=\"right\"/></w:pPr>");
  bold.AppendRun("Name", TCharFormat{true, "<w:rPr><w:b/></w:rPr>"});
  AddParagraph(row.AppendCell(), "x");
  model->Normalize();
  TModelWord word(model);

  Cell(word.Doc, 1, 1, 2).Call("Select");
  word.Selection().Call("InsertRows", {1});
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "\a\a\a");  // the new row is selected
  EXPECT_EQ(word.Selection().Get("Information", {13}).AsInteger(), 1);
  Cell(word.Doc, 1, 1, 1).Call("Select");
  word.Selection().Put("Text", "Bob");
  Cell(word.Doc, 1, 1, 2).Call("Select");
  word.Selection().Put("Text", "y");
  EXPECT_EQ(word.Text(), "Bob\ay\a\aName\ax\a\a\r");

  const TRow& added = *table.FirstRow();
  EXPECT_EQ(added.PropsXml(), row.PropsXml());
  EXPECT_EQ(added.FirstCell()->PropsXml(), first.PropsXml());
  const TParagraph& paragraph = *added.FirstCell()->First()->AsParagraph();
  EXPECT_EQ(paragraph.PropsXml(), bold.PropsXml());
  // "Bob" was put into an empty cell, so its run has the format of "Name" only if the copied row
  // kept it.
  EXPECT_EQ(paragraph.Items().front().Format, bold.Items().front().Format);
  word.Select(0, 3);
  // Word answers -1 for true and 0 for false. "Bob" is at 0 to 3, its cell mark at 3, and "y" at 4
  // to 5.
  EXPECT_EQ(word.Selection().Get("Font").Get("Bold").AsInteger(), -1);
  word.Select(4, 5);
  EXPECT_EQ(word.Selection().Get("Font").Get("Bold").AsInteger(), 0);
}

TEST(Tables, InformationReportsTheInnermostTableAndRow) {
  auto model = std::make_shared<TDocument>();
  AddParagraph(model->Main(), "x");
  TTable& table = AddTable(model->Main(), {{"a"}});
  TCell& cell = table.AppendRow().AppendCell();
  AddTable(cell, {{"n1"}, {"n2"}, {"n3"}});
  AddParagraph(cell, "b");
  model->Normalize();
  TModelWord word(model);
  // "x\r" "a\a\a" [ "n1\a\a" "n2\a\a" "n3\a\a" "b\a" ] "\a" "\r"
  ASSERT_EQ(word.Text(), "x\ra\a\an1\a\an2\a\an3\a\ab\a\a\r");
  struct Case {
    int64_t at;
    bool inTable;
    int64_t row;
  } cases[] = {{0, false, -1}, {2, true, 1},  {4, true, 1},  // 4: at the row-end mark
               {5, true, 1},   {9, true, 2},  {13, true, 3},
               {17, true, 2},  {19, true, 2}, {20, false, -1}};
  // At 9 the answer is row 2 of the nested table; at 17 it is 2 again, but now for the outer
  // table, since the nested one ends there.
  for (const auto& c : cases) {
    word.Select(c.at, c.at);
    EXPECT_EQ(word.Selection().Get("Information", {12}).AsBoolean(), c.inTable) << c.at;
    EXPECT_EQ(word.Selection().Get("Information", {13}).AsInteger(), c.row) << c.at;
  }
}

TEST(Tables, HomeKeyGoesToTheStartOfTheLineOrOfTheStory) {
  auto model = std::make_shared<TDocument>();
  AddParagraph(model->Main(), "top");
  TTable& table = AddTable(model->Main(), {{"ab"}});
  AddParagraph(*table.FirstRow()->FirstCell(), "cd");  // the cell: "ab\rcd\a"
  model->Normalize();
  TModelWord word(model);
  word.Select(8, 8);  // in front of "d"
  // Unit 5 is the line, unit 6 the story. From 8 the point goes to 7, where the cell's second
  // paragraph starts, and not to 4, where the cell itself does.
  word.Selection().Call("HomeKey", {5});
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 7);
  word.Select(5, 5);
  word.Selection().Call("HomeKey", {5});
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 4);
  word.Selection().Call("HomeKey", {6});
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 0);
}

TEST(Tables, TextPutOnCellsReplacesTheirContentAndKeepsTheirMarks) {
  auto model = std::make_shared<TDocument>();
  TTable& table = AddTable(model->Main(), {{"ab", "cd"}, {"ef", "gh"}});
  AddParagraph(*table.FirstRow()->FirstCell(), "second");
  model->Normalize();
  TModelWord word(model);
  // "ab\rsecond\a" "cd\a" "\a" "ef\a" "gh\a" "\a" "\r"
  Cell(word.Doc, 1, 1, 1).Call("Select");
  // The paragraph mark between "ab" and "second" goes with the text, while the cell mark stays;
  // the point ends behind "new", at 3.
  word.Selection().Put("Text", "new");
  EXPECT_EQ(word.Text(), "new\acd\a\aef\agh\a\a\r");
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 3);
  word.Select(6, 7);  // only the cell mark of "cd"
  word.Selection().Put("Text", "X");
  EXPECT_EQ(word.Text(), "new\acdX\a\aef\agh\a\a\r");
  word.Select(8, 8);  // a row-end mark: the text goes in front of it, into the last cell
  word.Selection().Call("TypeText", {"!"});
  EXPECT_EQ(word.Text(), "new\acdX!\a\aef\agh\a\a\r");
  // A span over whole cells clears them and keeps the table; over the whole table, it goes.
  word.Doc.Get("Tables").Call("Item", {1}).Get("Rows").Call("Item", {2}).Call("Select");
  word.Selection().Call("Delete");
  EXPECT_EQ(word.Text(), "new\acdX!\a\a\a\a\a\r");
  word.Doc.Get("Tables").Call("Item", {1}).Call("Select");
  word.Selection().Put("Text", "gone");
  EXPECT_EQ(word.Text(), "gone\r");
  EXPECT_EQ(word.Doc.Get("Tables").Get("Count").AsInteger(), 0);
}

// A put or a delete over a range that crosses cell or row ends loses only text: the
// cells stay where they are, with their text when the put gives it back.
TEST(Tables, TextPutOverCellEndsKeepsTheTable) {
  const std::string before = "x <#B y\rc1 >\ac2\a\ad1\ad2\a\aafter\r";
  struct Case {
    const char* name;
    int64_t start, end;
    // The text put: "=" is the text the range holds, read before; nullptr deletes.
    const char* put;
    std::string expect;
  } cases[] = {
      {"its own text", 4, 12, "=", before},
      {"its own text, from the body into a cell", 4, 14, "=", before},
      {"its own text around a row end", 10, 22, "=", before},
      {"its own text with more at both ends", 4, 12, "<=>",
       "x <#<B y\rc1 >>\ac2\a\ad1\ad2\a\aafter\r"},
      {"other marks", 4, 16, "new", "x <#new\r\a\a\ad1\ad2\a\aafter\r"},
      {"cell marks of its own", 4, 16, "a\ab", "x <#ab\r\a\a\ad1\ad2\a\aafter\r"},
      {"delete", 10, 24, nullptr, "x <#B y\rc1\a\a\a\a\a\aafter\r"},
  };
  // The body paragraph fills 0 to 8, the first cell 8 to 13, the second 13 to 16, the row end 16
  // to 17 and the second row 17 to 24. A put with the same marks as the range gives the pieces
  // back to their own cells. With other marks, as for "new" over 4 to 16, the text goes in at the
  // start, a cell mark of its own is dropped, and the emptied cells remain.
  for (const auto& c : cases) {
    auto model = std::make_shared<TDocument>();
    AddParagraph(model->Main(), "x <#B y");
    AddTable(model->Main(), {{"c1 >", "c2"}, {"d1", "d2"}});
    AddParagraph(model->Main(), "after");
    model->Normalize();
    TModelWord word(model);
    word.Select(c.start, c.end);
    if (c.put) {
      std::string text = c.put;
      // Read while the range is still untouched. Only the first "=" is replaced, so "<=>" becomes
      // the range's text between two extra characters.
      const std::string own = word.Selection().Get("Text").AsString();
      if (const size_t at = text.find('='); at != std::string::npos)
        text.replace(at, 1, own);
      word.Selection().Put("Text", text);
    } else {
      word.Selection().Call("Delete");
    }
    EXPECT_EQ(word.Text(), c.expect) << c.name;
    EXPECT_EQ(word.Doc.Get("Tables").Get("Count").AsInteger(), 1) << c.name;
  }
}

}  // namespace
}  // namespace merivo::wordproc::testing
