/*
 * Checks how a story of paragraphs, cells and rows turns into one line of character positions, and
 * how the selection moves along it. A model is built by hand, completed by Normalize and opened
 * through TModelWord, then driven by calls made by name. The expected numbers are offsets into the
 * story's text, in which a paragraph end, a cell end and a row end take one position apiece.
 */
#include <gtest/gtest.h>

#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// "ab" / table [x|y] [z|] / "c"
std::shared_ptr<TDocument> StoryWithTable() {
  // Normalize comes last, once the blocks are in place. "ab" with its mark then fills 0 to 3, the
  // first row 3 to 8, the second row 8 to 12, and "c" with its mark 12 to 14; the tests below
  // count on these ranges.
  auto model = std::make_shared<TDocument>();
  AddParagraph(model->Main(), "ab");
  AddTable(model->Main(), {{"x", "y"}, {"z", ""}});
  AddParagraph(model->Main(), "c");
  model->Normalize();
  return model;
}

TEST(Positions, TextOfAStoryHoldingATableCarriesParagraphCellAndRowMarks) {
  TModelWord word(StoryWithTable());
  EXPECT_EQ(word.Text(), "ab\rx\ay\a\az\a\a\ac\r");
  EXPECT_EQ(word.Doc.Get("Content").Get("End").AsInteger(), 14);
}

TEST(Positions, SelectingTableElementsCoversTheirSpanWithTheirMarks) {
  TModelWord word(StoryWithTable());
  OleVariant table = word.Doc.Get("Tables").Call("Item", {1});
  // The cases run in turn on one selection, so a Select has to set both ends afresh. A range ends
  // behind the element's own mark: the first row is two letters, two cell marks and the row-end
  // mark, five positions from 3 to 8.
  struct Case {
    const char* name;
    std::function<void()> select;
    int64_t start, end;
    std::string text;
  } cases[] = {
      {"cell",
       [&] { table.Get("Rows").Call("Item", {2}).Get("Cells").Call("Item", {1}).Call("Select"); },
       8, 10, "z\a"},
      {"empty cell",
       [&] { table.Get("Rows").Call("Item", {2}).Get("Cells").Call("Item", {2}).Call("Select"); },
       10, 11, "\a"},
      {"row", [&] { table.Get("Rows").Call("Item", {1}).Call("Select"); }, 3, 8, "x\ay\a\a"},
      {"table", [&] { table.Call("Select"); }, 3, 12, "x\ay\a\az\a\a\a"},
      {"content", [&] { word.Doc.Get("Content").Call("Select"); }, 0, 14, word.Text()},
      {"whole story", [&] { word.Selection().Call("WholeStory"); }, 0, 14, word.Text()},
  };
  for (const auto& c : cases) {
    c.select();
    EXPECT_EQ(word.Selection().Get("Start").AsInteger(), c.start) << c.name;
    EXPECT_EQ(word.Selection().Get("End").AsInteger(), c.end) << c.name;
    EXPECT_EQ(word.Selection().Get("Text").AsString(), c.text) << c.name;
  }
}

TEST(Positions, StartAndEndPutsSelectAndPushEachOther) {
  TModelWord word(StoryWithTable());
  // A case starts from the range the one before it left. Going from 0..2 to 12..13, the put of
  // Start at 12 first drags End to 12, and the put of End then opens the range to 13.
  struct Case {
    int64_t start, end;  // put in this order
    int64_t expectStart, expectEnd;
    std::string text;
  } cases[] = {
      {0, 2, 0, 2, "ab"},
      {12, 13, 12, 13, "c"},
      {4, 9, 4, 9, "\ay\a\az"},
      {200, 300, 14, 14, ""},  // clamped to the story's end
  };
  for (const auto& c : cases) {
    word.Select(c.start, c.end);
    EXPECT_EQ(word.Selection().Get("Start").AsInteger(), c.expectStart);
    EXPECT_EQ(word.Selection().Get("End").AsInteger(), c.expectEnd);
    EXPECT_EQ(word.Selection().Get("Text").AsString(), c.text);
  }
  // Start beyond End moves End along; End below Start moves Start along.
  word.Select(1, 2);
  word.Selection().Put("Start", 13);
  EXPECT_EQ(word.Selection().Get("End").AsInteger(), 13);
  word.Select(12, 14);
  word.Selection().Put("End", 1);
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 1);
  EXPECT_EQ(word.Selection().Get("End").AsInteger(), 1);
}

// Positions count characters, whatever their UTF-8 length: no position falls inside one.
TEST(Positions, CountCharactersNeverBytes) {
  TWord word;
  word.Selection().Call("TypeText", {"Gr\u00FC\u00DFe"});  // "Grüße"
  EXPECT_EQ(word.End(), 5);
  word.Selection().Call("TypeText", {" \u20AC\xFF!"});  // " €", a stray byte, "!"
  // The byte that is not valid UTF-8 becomes U+FFFD and counts as one position, 7, so the
  // exclamation mark sits at 8 and the insertion point ends at 9.
  EXPECT_EQ(word.Text(), "Gr\u00FC\u00DFe \u20AC\uFFFD!\r");
  EXPECT_EQ(word.End(), 9);
  struct Case {
    int64_t start, end;
    std::string text;
  } cases[] = {{0, 3, "Gr\u00FC"}, {2, 4, "\u00FC\u00DF"}, {6, 8, "\u20AC\uFFFD"}, {8, 10, "!\r"}};
  for (const auto& c : cases) {
    word.Select(c.start, c.end);
    EXPECT_EQ(word.Selection().Get("Text").AsString(), c.text);
  }
  word.Select(0, 0);
  word.Selection().Call("MoveRight", {1, 3, true});
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "Gr\u00FC");
  word.Selection().Call("MoveLeft", {1, 1, false});
  word.Selection().Call("MoveRight", {1, 2, false});
  word.Selection().Call("Delete", {1, 1});  // the character after the insertion point
  EXPECT_EQ(word.Text(), "Gr\u00DFe \u20AC\uFFFD!\r");
  word.Select(0, 0);
  ASSERT_TRUE(word.Find("\u20AC"));
  EXPECT_EQ(word.Start(), 5);
  EXPECT_EQ(word.End(), 6);
  word.Select(7, 7);
  // The replaced letter is at 3, in front of the point at 7, so one character becoming two moves
  // the point to 8. Counted in UTF-8 bytes it would move by three.
  word.ReplaceAll("e", "\u00E9\u00E9");  // the insertion point moves by the characters added
  EXPECT_EQ(word.Text(), "Gr\u00DF\u00E9\u00E9 \u20AC\uFFFD!\r");
  EXPECT_EQ(word.Start(), 8);
}

TEST(Positions, NormalizeCompletesCellsAndStoriesAndDropsEmptyStructure) {
  TDocument model;
  TTable& table = model.Main().AppendTable();
  table.AppendRow().AppendCell();  // a cell without a paragraph
  table.AppendRow();               // a row without cells
  model.Main().AppendTable();      // a table without rows
  model.Normalize();
  ASSERT_EQ(model.Main().Blocks().size(), 2u);  // the table and a closing paragraph
  const TTable& kept = *model.Main().First()->AsTable();
  EXPECT_EQ(kept.Rows().size(), 1u);
  EXPECT_EQ(kept.Length(), 2u);  // the cell mark and the row-end mark
  // The cell mark, the row-end mark and the mark of the closing paragraph behind the table.
  EXPECT_EQ(model.Main().Length(), 3u);
}

}  // namespace
}  // namespace merivo::wordproc::testing
