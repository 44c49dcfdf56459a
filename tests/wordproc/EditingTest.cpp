/*
 * Checks what single edits through the selection do to text, formatting and the insertion point.
 * Most tests type a short text or build runs, select a span by character positions, make a call
 * and compare the result; the tables of cases start from a new document each time. FormattedRuns
 * and BoldOf serve the tests on bold text. A paragraph mark counts as one character, and the
 * story's last mark survives each edit tried on it.
 */
#include <gtest/gtest.h>

#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

TEST(Editing, PuttingAndTypingTextLeaveTheInsertionPointAfterIt) {
  enum TOp { PutText, TypeText, PutSelection };
  // In "Hello world" the last mark is at 11. Every form of line end becomes one paragraph mark:
  // "\r\nA\nB\r" goes in as "\rA\rB\r", five characters, so typing it at 5 leaves the point at 10.
  struct Case {
    TOp op;
    int64_t start, end;
    std::string text;
    std::string expect;
    int64_t point;
  } cases[] = {
      {PutText, 6, 11, "there", "Hello there\r", 11},
      {PutText, 0, 5, "", " world\r", 0},
      {PutText, 5, 5, ",", "Hello, world\r", 6},
      {TypeText, 5, 5, ", dear", "Hello, dear world\r", 11},
      {TypeText, 0, 5, "Bye", "Bye world\r", 3},
      {TypeText, 5, 5, "\rX", "Hello\rX world\r", 7},
      {TypeText, 5, 6, "\r\nA\nB\r", "Hello\rA\rB\rworld\r", 10},
      {PutSelection, 5, 11, "", "Hello\r", 5},
      {PutText, 11, 12, "!", "Hello world!\r", 12},  // the story's last mark stays
  };
  for (const auto& c : cases) {
    TWord word;
    word.Selection().Call("TypeText", {"Hello world"});
    word.Select(c.start, c.end);
    if (c.op == PutText)
      word.Selection().Put("Text", c.text);
    if (c.op == TypeText)
      word.Selection().Call("TypeText", {c.text});
    if (c.op == PutSelection)
      word.App.Put("Selection", c.text);
    EXPECT_EQ(word.Text(), c.expect) << c.text;
    EXPECT_EQ(word.Start(), c.point) << c.text;
    EXPECT_EQ(word.End(), c.point) << c.text;
  }
}

// "plain " and "BOLD" in two runs, then an empty paragraph whose mark is bold.
std::shared_ptr<TDocument> FormattedRuns() {
  // The first run is at 0 to 5 and "BOLD" at 6 to 9. The first paragraph's mark is at 10 and the
  // empty paragraph's mark at 11.
  auto model = std::make_shared<TDocument>();
  TParagraph& paragraph = model->Main().AppendParagraph();
  paragraph.AppendRun("plain ", TCharFormat{false, "<w:rPr><w:i/></w:rPr>"});
  paragraph.AppendRun("BOLD", TCharFormat{true, "<w:rPr><w:b/></w:rPr>"});
  // The paragraph has no runs, so its mark is the only place from which text typed at 11 can take
  // formatting.
  model->Main().AppendParagraph().SetMarkFormat(TCharFormat{true, "<w:rPr><w:b/></w:rPr>"});
  model->Normalize();
  return model;
}

// Gives -1 for bold, 0 for not bold and 9999999 for a mixture. It changes the selection of word,
// so select again before going on to type.
int64_t BoldOf(const TModelWord& word, int64_t start, int64_t end) {
  word.Select(start, end);
  return word.Selection().Get("Font").Get("Bold").AsInteger();
}

TEST(Editing, TypedTextTakesTheFormattingBeforeIt) {
  // The character before the point decides: at 6 that is the space of the plain run, although
  // "BOLD" follows. At 0 nothing stands before it and the text comes out like the first run.
  struct Case {
    int64_t at;
    bool bold;
  } cases[] = {{10, true}, {6, false}, {3, false}, {0, false}, {11, true}};
  for (const auto& c : cases) {
    TModelWord word(FormattedRuns());
    word.Select(c.at, c.at);
    word.Selection().Call("TypeText", {"xy"});
    EXPECT_EQ(BoldOf(word, c.at, c.at + 2), c.bold ? -1 : 0) << c.at;
  }
}

TEST(Editing, FontBoldOnAnInsertionPointAppliesToTheTextTypedNext) {
  TModelWord word(FormattedRuns());
  word.Select(10, 10);
  word.Selection().Get("Font").Put("Bold", 0);
  // Read without BoldOf, which would set the selection anew; a moved selection loses the pending
  // bold.
  EXPECT_EQ(word.Selection().Get("Font").Get("Bold").AsInteger(), 0);
  word.Selection().Call("TypeText", {"-x"});
  word.Selection().Call("TypeText", {"y"});  // goes on in the formatting before it
  // The text is now "plain BOLD-xy", so 11 lies between "-" and "x". The "+" typed there must be
  // bold while both its neighbours stay plain.
  word.Select(11, 11);
  word.Selection().Get("Font").Put("Bold", 1);
  word.Selection().Call("TypeText", {"+"});
  EXPECT_EQ(word.Text(), "plain BOLD-+xy\r\r");
  EXPECT_EQ(BoldOf(word, 10, 11), 0);
  EXPECT_EQ(BoldOf(word, 11, 12), -1);
  EXPECT_EQ(BoldOf(word, 12, 14), 0);
  EXPECT_EQ(BoldOf(word, 6, 10), -1);
  // A moved selection forgets the pending bold.
  word.Select(0, 0);
  word.Selection().Get("Font").Put("Bold", 1);
  word.Select(1, 1);
  word.Selection().Call("TypeText", {"q"});
  EXPECT_EQ(BoldOf(word, 1, 2), 0);
}

TEST(Editing, FontBoldOnASpanChangesItAndReportsMixedText) {
  TModelWord word(FormattedRuns());
  // Characters 4 to 7 are "n", a space, "B" and "O", so the span covers both runs.
  EXPECT_EQ(BoldOf(word, 4, 8), 9999999);
  // The span starts inside the plain run, so only part of that run may change: 0 and 1 stay plain
  // and 2 to 9 are bold.
  word.Select(2, 8);
  word.Selection().Get("Font").Put("Bold", 1);
  EXPECT_EQ(BoldOf(word, 0, 2), 0);
  EXPECT_EQ(BoldOf(word, 2, 10), -1);
  word.Select(0, 10);
  word.Selection().Get("Font").Put("Bold", false);
  EXPECT_EQ(BoldOf(word, 0, 10), 0);
  EXPECT_EQ(word.Text(), "plain BOLD\r\r");
}

TEST(Editing, DeleteRemovesASpanOrTheCharacterAfterTheInsertionPoint) {
  // In "abc\rdef" the first mark is at 3 and the last at 7. The span 2-5 is "c", the mark and "d",
  // which leaves "abef" as one paragraph.
  struct Case {
    int64_t start, end;
    std::string expect;
    int64_t point;
  } cases[] = {
      {0, 2, "c\rdef\r", 0},   {1, 1, "ac\rdef\r", 1},
      {3, 3, "abcdef\r", 3},    // a paragraph mark: the paragraphs join
      {2, 5, "abef\r", 2},      // across a mark
      {7, 7, "abc\rdef\r", 7},  // the story's last mark stays
      {0, 8, "\r", 0},
  };
  for (const auto& c : cases) {
    TWord word;
    word.Selection().Call("TypeText", {"abc\rdef"});
    word.Select(c.start, c.end);
    // The count of one matters only at an insertion point. A selected span is removed whole,
    // however long it is.
    word.Selection().Call("Delete", {1, 1});
    EXPECT_EQ(word.Text(), c.expect) << c.start << "-" << c.end;
    EXPECT_EQ(word.Start(), c.point) << c.start << "-" << c.end;
  }
}

TEST(Editing, CharacterMovesExtendAndCollapseTheSelection) {
  TWord word;
  word.Selection().Call("TypeText", {"ab\rcd"});
  word.Select(1, 1);
  word.Selection().Call("MoveRight", {1, 1, true});
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "b");
  word.Selection().Call("MoveRight", {1, 1, true});
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "b\r");
  // With a span selected, a move that does not extend only collapses it: 1-3 becomes 1 and not 0.
  // The next call is the one that moves by a character, and at 0 a further call changes nothing.
  word.Selection().Call("MoveLeft", {1, 1, false});
  EXPECT_EQ(word.Start(), 1);
  EXPECT_EQ(word.End(), 1);
  word.Selection().Call("MoveLeft", {1, 1, false});
  EXPECT_EQ(word.Start(), 0);
  word.Selection().Call("MoveLeft", {1, 1, false});
  EXPECT_EQ(word.Start(), 0);
  word.Select(4, 4);
  // The story has six characters with its marks, so of the five steps asked for only two are made,
  // and the last mark is in the selection.
  word.Selection().Call("MoveRight", {1, 5, true});
  EXPECT_EQ(word.End(), 6);  // stops at the story's end
}

TEST(Editing, MarkersAtAParagraphEndGiveWayToTheNumberTyped) {
  // Removing a marker, selecting the character after it and typing over it, as the
  // running numbers do: the paragraph mark after the marker is replaced.
  TWord word;
  word.Selection().Call("TypeText", {"Item %N1\rnext"});
  word.Select(0, 0);
  ASSERT_TRUE(word.Find("%N1"));
  // Leaves the insertion point at 5, where the marker began, so extending by one selects the mark
  // at 5-6. Typing over it joins the two paragraphs.
  word.Selection().Put("Text", "");
  word.Selection().Call("MoveRight", {1, 1, true});
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "\r");
  word.Selection().Call("TypeText", {"1"});
  EXPECT_EQ(word.Text(), "Item 1next\r");
}

TEST(Editing, TypeTextMakesQuotesTypographicWhileTheOptionIsOn) {
  TWord word;
  // A quote after a space becomes an opening one and a quote after a letter a closing one; the one
  // in "it's" becomes an apostrophe. Text typed once the option is off keeps its straight quotes.
  word.Selection().Call("TypeText", {"say \"hi\" it's"});
  word.App.Get("Options").Put("AutoFormatAsYouTypeReplaceQuotes", false);
  word.Selection().Call("TypeText", {" \"raw\""});
  EXPECT_EQ(word.Text(), "say \xE2\x80\x9Chi\xE2\x80\x9D it\xE2\x80\x99s \"raw\"\r");
  EXPECT_FALSE(word.App.Get("Options").Get("AutoFormatAsYouTypeReplaceQuotes").AsBoolean());
}

TEST(Editing, MarksAndObjectsFollowTheirRulesWhenTextAroundThemIsDeleted) {
  auto model = std::make_shared<TDocument>();
  TParagraph& first = model->Main().AppendParagraph();
  first.AppendRun("ab", {});
  // Marks and the picture take up no positions: "ab" is at 0 and 1 and "cd" at 2 and 3, whatever
  // stands between them.
  first.AppendMark("<w:bookmarkStart w:id=\"1\"/>");
  first.AppendRun("cd", {});
  first.AppendObject("<w:drawing>picture</w:drawing>");
  first.AppendRun("ef", {});
  TParagraph& second = model->Main().AppendParagraph();
  second.AppendMark("<w:bookmarkEnd w:id=\"1\"/>");
  second.AppendRun("gh", {});
  model->Normalize();
  TModelWord word(model);
  word.Select(1, 8);  // "bcdef\rg": over the mark, the picture and the paragraph mark
  word.Selection().Call("Delete");
  EXPECT_EQ(word.Text(), "ah\r");
  // Deleting the paragraph mark joined the second paragraph to the first, so the first one now
  // holds the items left of both. The two marks stand between "a" and "h", which therefore remain
  // separate text items.
  const auto& items = model->Main().First()->AsParagraph()->Items();
  std::vector<TInlineKind> kinds;
  for (const auto& item : items)
    kinds.push_back(item.Kind());
  // Both bookmark ends are kept, the picture is gone.
  EXPECT_EQ(kinds, (std::vector<TInlineKind>{TInlineKind::Text, TInlineKind::Mark,
                                             TInlineKind::Mark, TInlineKind::Text}));
}

}  // namespace
}  // namespace merivo::wordproc::testing
