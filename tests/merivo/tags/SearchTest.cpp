/*
 * Checks the search and replace methods, which work through the selection of the word processor.
 * ScanFor and ReplaceWholeDoc go over the body and the shapes by themselves, in opposite orders.
 * FindCurSelection, SelectText, GetSelectedText and ReplaceCurSelection start from the current
 * selection, so their tests place it first. The results are read from the selection and the story
 * texts, and tests that use LoadRecorded also compare the calls made to the word processor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include "merivo/support/ComponentFixture.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::SelectionState;
using test::ShapeText;
using test::TTestDocument;

class SearchTest : public test::TComponentFixture {
 protected:
  // Replaces the current selection, to show which story and span it covers.
  void MarkSelection() { FWord.App().Get("Selection").Put("Text", "#"); }
};

TEST_F(SearchTest, ScanForFindsTextOnlyInATextBoxAndLeavesItSelected) {
  Load(TTestDocument().Text("body").Picture().TextBox("first box").TextBox("box <DataPool> x"));
  ASSERT_TRUE(FMerivo.ScanFor("<datapool>"));
  EXPECT_EQ(SelectionState(FWord.App()).Text, "<DataPool>");
  MarkSelection();
  // The picture and the first box are shapes 1 and 2, so the hit lies in shape 3. The unchanged
  // body shows that the selection had really moved into the box.
  EXPECT_EQ(ShapeText(FDoc, 3), "box # x\r");
  EXPECT_EQ(BodyText(FDoc), "body\r\r\r\r");
}

TEST_F(SearchTest, ScanForPrefersTheBody) {
  // The box is added first and holds the exact spelling, but the body still wins with a match that
  // differs in case.
  Load(TTestDocument().TextBox("<#A>").Text("x <#a> y"));
  ASSERT_TRUE(FMerivo.ScanFor("<#A>"));
  MarkSelection();
  EXPECT_EQ(BodyText(FDoc), "\rx # y\r");
  EXPECT_EQ(ShapeText(FDoc, 1), "<#A>\r");
}

TEST_F(SearchTest, ScanForMissesTextThatOccursNowhere) {
  Load(TTestDocument().Text("body").TextBox("box"));
  EXPECT_FALSE(FMerivo.ScanFor("<#NAME>"));
  Load(TTestDocument().Text("body without shapes"));
  EXPECT_FALSE(FMerivo.ScanFor("<#NAME>"));
  // A failed search must not affect the next one: the same document is searched again and the text
  // is found.
  EXPECT_TRUE(FMerivo.ScanFor("SHAPES"));
  EXPECT_EQ(SelectionState(FWord.App()).Text, "shapes");
}

TEST_F(SearchTest, ScanForSearchesTheBodyThenEachShapeOnce) {
  LoadRecorded(TTestDocument().Text("body").TextBox("one").TextBox("two"));
  EXPECT_FALSE(FMerivo.ScanFor("x"));
  const std::string find = R"(Word.Selection.Find.Execute("x", False, False, False, False, )"
                           R"(False, True, 0, False, "", 0) -> False)";
  // Each text box is asked for the text boxes in its text.
  EXPECT_EQ(FRecorder.Lines(), (std::vector<std::string>{
                                   "Doc.Content.Select()",
                                   find,
                                   "Doc.Shapes.Count -> 2",
                                   "Doc.Shapes.Item(1)",
                                   "Doc.Shapes.Item(1).Type -> 17",
                                   "Doc.Shapes.Item(1).Select()",
                                   find,
                                   "Doc.Shapes.Item(1).TextFrame.TextRange.ShapeRange.Count -> 0",
                                   "Doc.Shapes.Item(2)",
                                   "Doc.Shapes.Item(2).Type -> 17",
                                   "Doc.Shapes.Item(2).Select()",
                                   find,
                                   "Doc.Shapes.Item(2).TextFrame.TextRange.ShapeRange.Count -> 0",
                               }));

  // With the earlier calls cleared, the list shows that a hit in the body ends the search before
  // any shape is touched.
  FRecorder.Clear();
  EXPECT_TRUE(FMerivo.ScanFor("BODY"));
  EXPECT_TRUE(FRecorder.LinesStartingWith("Doc.Shapes").empty());
}

TEST_F(SearchTest, FindCurSelectionSearchesOnFromTheSelection) {
  Load(TTestDocument().Text("<#A> <#A>"));
  const OleVariant selection = FWord.App().Get("Selection");
  FDoc.Get("Content").Call("Select");
  ASSERT_TRUE(FMerivo.FindCurSelection("<#a>"));
  EXPECT_EQ(SelectionState(FWord.App()).Start, 0);
  // Collapsing the selection to position 1 puts it inside the first tag, so that tag can no longer
  // match. The second starts at 5, after four characters and a space.
  selection.Put("Start", 1);
  selection.Put("End", 1);
  ASSERT_TRUE(FMerivo.FindCurSelection("<#a>"));
  EXPECT_EQ(SelectionState(FWord.App()).Start, 5);
  // The selection ran from 5 to 9, so moving its start to 9 leaves a caret behind the last tag.
  // The failed search then keeps it there.
  selection.Put("Start", 9);
  EXPECT_FALSE(FMerivo.FindCurSelection("<#a>"));
  EXPECT_EQ(SelectionState(FWord.App()).Start, 9);
}

TEST_F(SearchTest, SelectTextSelectsWhatStoodBetweenTheMarks) {
  struct TCase {
    const char* Body;
    bool Found;
    const char* BodyAfter;
    int64_t Start;
    int64_t End;
  };
  // Start and End apply to the text after the marks are gone: "a <#NAME> b" becomes "a NAME b"
  // with 2 to 6 selected. If the postfix is missing, the prefix is removed all the same and a
  // caret stays at its place. If the prefix is missing, nothing changes. In the last case the ">"
  // before the prefix is passed over, and the name stands at 5 to 9.
  const TCase cases[] = {
      {"a <#NAME> b", true, "a NAME b\r", 2, 6}, {"a <#> b", true, "a  b\r", 2, 2},
      {"a <#name> b", true, "a name b\r", 2, 6}, {"a <#NAME b", false, "a NAME b\r", 2, 2},
      {"a NAME> b", false, "a NAME> b\r", 0, 0}, {"a >b <#NAME> c", true, "a >b NAME c\r", 5, 9},
  };
  for (const TCase& c : cases) {
    Load(TTestDocument().Text(c.Body));
    FDoc.Get("Content").Call("Select");
    // Moving left from the selected content collapses the selection to a caret at its start, so
    // the search covers the text from position 0.
    FWord.App().Get("Selection").Call("MoveLeft", {1, 1, false});
    EXPECT_EQ(FMerivo.SelectText("<#", ">"), c.Found) << c.Body;
    EXPECT_EQ(BodyText(FDoc), c.BodyAfter) << c.Body;
    const test::TSelectionState selection = SelectionState(FWord.App());
    EXPECT_EQ(selection.Start, c.Start) << c.Body;
    EXPECT_EQ(selection.End, c.End) << c.Body;
  }
}

TEST_F(SearchTest, SelectTextConsumesOneTagPerCall) {
  Load(TTestDocument().Text("<#A> and <#B>").TextBox("<#C>"));
  FDoc.Get("Content").Call("Select");
  std::vector<std::string> names;
  // The loop ends because each successful call removes a pair of marks and the inserted "v" brings
  // no new ones. The selection stays in the body, so "<#C>" in the text box is not among the
  // names.
  while (FMerivo.SelectText("<#", ">")) {
    names.push_back(SelectionState(FWord.App()).Text);
    FWord.App().Get("Selection").Put("Text", "v");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(BodyText(FDoc), "v and v\r\r");
}

TEST_F(SearchTest, SelectTextUsesTheAskingFindAndReadsFound) {
  LoadRecorded(TTestDocument().Text("a <#N> b"));
  FDoc.Get("Content").Call("Select");
  FWord.App().Get("Selection").Call("MoveLeft", {1, 1, false});
  ASSERT_TRUE(FMerivo.SelectText("<#", ">"));
  // The start is read before the second search, since that search moves the selection to the
  // postfix. Both ends are set at the very end to cover the name. With "a <#N> b" the prefix goes
  // from position 2, the postfix then goes from 3, and 2 to 3 holds "N".
  EXPECT_EQ(FRecorder.Lines(),
            (std::vector<std::string>{
                R"(Word.Selection.Find.Execute("<#", False, False, False, False, False, True, )"
                R"(2, False, "", 0) -> True)",
                R"(Word.Selection := "")",
                "Word.Selection.Start -> 2",
                R"(Word.Selection.Find.Execute(">", False, False, False, False, False, True, )"
                R"(2, False, "", 0) -> True)",
                "Word.Selection.Find.Found -> True",
                R"(Word.Selection.Text := "")",
                "Word.Selection.End -> 3",
                "Word.Selection.Start := 2",
                "Word.Selection.End := 3",
            }));
}

TEST_F(SearchTest, GetSelectedTextTakesTheBlockOut) {
  Load(TTestDocument().Text("x<DataPool>abc\rdef</DataPool>y"));
  FDoc.Get("Content").Call("Select");
  FWord.App().Get("Selection").Call("MoveLeft", {1, 1, false});
  // The preset value shows whether a call wrote to the text at all.
  std::string text = "kept";
  ASSERT_TRUE(FMerivo.GetSelectedText(text, "<DataPool>", "</DataPool>"));
  EXPECT_EQ(text, "abc\rdef");
  // The marks go together with the block, and so does the paragraph end inside it, which joins "x"
  // and "y" in one paragraph.
  EXPECT_EQ(BodyText(FDoc), "xy\r");

  text = "kept";
  // The first call used up the marks, so this one fails and must leave both the text and the
  // document alone.
  EXPECT_FALSE(FMerivo.GetSelectedText(text, "<DataPool>", "</DataPool>"));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(BodyText(FDoc), "xy\r");
}

TEST_F(SearchTest, ReplaceCurSelectionReplacesInTheSelectedStoryWithTrimmedValue) {
  struct TCase {
    const char* Replacement;
    const char* BoxAfter;
  };
  // Control characters are trimmed from both ends like spaces, so "\t\r\nvalue \x01" inserts
  // "value". Spaces inside the value stay. A value of spaces becomes empty, which deletes the tags
  // and leaves the text around them.
  const TCase cases[] = {
      {"   ", "a  b \r"},
      {"  value", "a value b value\r"},
      {"\t\r\nvalue \x01", "a value b value\r"},
      {" two words ", "a two words b two words\r"},
  };
  for (const TCase& c : cases) {
    Load(TTestDocument().Text("<#T> in the body").TextBox("a <#T> b <#t>"));
    // Selecting the box limits the replacement to its text, so the same tag in the body has to
    // survive.
    FDoc.Get("Shapes").Call("Item", {1}).Call("Select");
    FMerivo.ReplaceCurSelection("<#T>", c.Replacement);
    EXPECT_EQ(ShapeText(FDoc, 1), c.BoxAfter) << c.Replacement;
    EXPECT_EQ(BodyText(FDoc), "<#T> in the body\r\r") << c.Replacement;
  }
}

TEST_F(SearchTest, ReplaceWholeDocReplacesInTextBoxesAndBodyIgnoringCase) {
  Load(TTestDocument()
           .Text("Dear <#name>,")
           .Table({{"<#NAME>", "x"}})
           .Picture()
           .TextBox("To <#Name>")
           .TextBoxWithTable({{"<#nAmE>"}}));
  FMerivo.ReplaceWholeDoc("<#Name>", " Ann ");
  // "\a" ends a cell and also a row, so the row reads "Ann", "x" and then its own end mark. The
  // value went in without its outer spaces.
  EXPECT_EQ(BodyText(FDoc), "Dear Ann,\rAnn\ax\a\a\r\r\r");
  EXPECT_EQ(ShapeText(FDoc, 2), "To Ann\r");
  EXPECT_EQ(ShapeText(FDoc, 3), "Ann\a\a\r");

  // A document without shapes still gets its body replaced, at both places.
  Load(TTestDocument().Text("<#A> without shapes <#a>"));
  FMerivo.ReplaceWholeDoc("<#A>", "1");
  EXPECT_EQ(BodyText(FDoc), "1 without shapes 1\r");
}

TEST_F(SearchTest, ReplaceWholeDocHandlesTextBoxesBeforeTheBody) {
  LoadRecorded(TTestDocument().Text("<#A>").TextBox("<#A>"));
  FMerivo.ReplaceWholeDoc("<#A>", "v");
  const std::string replace = R"(Word.Selection.Find.Execute("<#A>", False, False, False, )"
                              R"(False, False, True, 1, False, "v", 2))";
  std::vector<std::string> selectsAndReplaces;
  // Other calls, such as counting the shapes, are left out, so that the comparison rests on the
  // order of selecting and replacing alone.
  for (const std::string& line : FRecorder.Lines()) {
    if (line.ends_with(".Select()") || line.starts_with("Word.Selection.Find"))
      selectsAndReplaces.push_back(line);
  }
  // The document has no other story to go over.
  EXPECT_EQ(selectsAndReplaces, (std::vector<std::string>{
                                    "Doc.Shapes.Item(1).Select()",
                                    replace + " -> True",
                                    "Doc.Content.Select()",
                                    replace + " -> True",
                                }));
}

}  // namespace
}  // namespace merivo
