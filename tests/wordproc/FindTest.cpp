#include <gtest/gtest.h>

#include <random>

#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// "alpha TAG beta" at 0..13, its mark at 14; "gamma tag delta" from 15, "tag" at 21.
TWord TwoParagraphs() {
  TWord word;
  word.Selection().Call("TypeText", {"alpha TAG beta\rgamma tag delta"});
  return word;
}

TEST(Find, SearchesFromTheSelectionAccordingToWrap) {
  struct Case {
    int64_t start, end;
    int wrap;
    bool found;
    int64_t expectStart, expectEnd;
  } cases[] = {
      {0, 0, 0, true, 6, 9},       // insertion point: on to the story's end
      {7, 7, 0, true, 21, 24},     // from inside the first occurrence: the next one
      {0, 5, 0, false, 0, 5},      // inside a span only; a miss keeps the selection
      {0, 5, 2, true, 6, 9},       // ask: on after the span when nothing is inside
      {0, 5, 1, true, 6, 9},       // continue: the same
      {10, 24, 0, true, 21, 24},   // found inside the span
      {22, 30, 2, false, 22, 30},  // nothing inside nor after: no wrap to the start
      {25, 25, 1, false, 25, 25},
  };
  for (const auto& c : cases) {
    TWord word = TwoParagraphs();
    word.Select(c.start, c.end);
    EXPECT_EQ(word.Find("tag", c.wrap), c.found) << c.start << "-" << c.end << " wrap " << c.wrap;
    EXPECT_EQ(word.Selection().Get("Find").Get("Found").AsBoolean(), c.found);
    EXPECT_EQ(word.Start(), c.expectStart) << c.start << "-" << c.end << " wrap " << c.wrap;
    EXPECT_EQ(word.End(), c.expectEnd) << c.start << "-" << c.end << " wrap " << c.wrap;
  }
}

TEST(Find, IgnoresCaseOfLatinGreekAndCyrillicLetters) {
  TWord word;
  word.Selection().Call("TypeText", {"Grüße an Ärger, Σοφία und Москва"});
  for (const char* text : {"ÄRGER", "grÜSSE", "σΟΦΊΑ", "москва"}) {
    word.Selection().Call("HomeKey", {6});
    const bool expected = std::string(text) != "grÜSSE";  // ß has no one-letter upper case
    EXPECT_EQ(word.Find(text), expected) << text;
  }
  word.Selection().Call("HomeKey", {6});
  ASSERT_TRUE(word.Find("МОСКВА"));
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "Москва");
}

TEST(Find, MatchesOverParagraphMarksButNeverOverCellOrRowMarks) {
  auto model = std::make_shared<TDocument>();
  AddParagraph(model->Main(), "one");
  AddParagraph(model->Main(), "two");
  AddTable(model->Main(), {{"ab", "cd"}, {"ef", "gh"}});
  model->Normalize();
  TModelWord word(model);
  struct Case {
    const char* text;
    bool found;
    int64_t start;
  } cases[] = {{"e\rtw", true, 2}, {"one\rtwo\r", true, 0}, {"bc", false, 0},
               {"dE", false, 0},   {"b\ac", false, 0},      {"", false, 0}};
  for (const auto& c : cases) {
    word.Select(0, 0);
    EXPECT_EQ(
        word.Selection()
            .Get("Find")
            .Call("Execute", {c.text, false, false, false, false, false, true, 0, false, "", 0})
            .AsBoolean(),
        c.found)
        << c.text;
    if (c.found) {
      EXPECT_EQ(word.Selection().Get("Start").AsInteger(), c.start) << c.text;
    }
  }
}

TEST(Find, FindsATagWhoseCharactersStandInSeveralRuns) {
  auto model = std::make_shared<TDocument>();
  TParagraph& paragraph = model->Main().AppendParagraph();
  paragraph.AppendRun("Dear <#NA", TCharFormat{true, "<w:rPr><w:b/><w:rsid1/></w:rPr>"});
  paragraph.AppendMark("<w:proofErr w:type=\"spellStart\"/>");
  paragraph.AppendRun("M", TCharFormat{false, "<w:rPr><w:rsid2/></w:rPr>"});
  paragraph.AppendRun("E>!", TCharFormat{false, {}});
  model->Normalize();
  TModelWord word(model);
  word.Doc.Get("Content").Call("Select");
  word.Selection().Get("Find").Call(
      "Execute", {"<#name>", false, false, false, false, false, true, 1, false, "Bob", 2});
  EXPECT_EQ(word.Text(), "Dear Bob!\r");
  const auto& items = paragraph.Items();
  ASSERT_EQ(items.size(), 3u);
  // The value went into the run of the tag's first character and took its formatting;
  // the emptied run is gone, the mark stays in place and the rest of the last run too.
  EXPECT_EQ(items[0].Text, "Dear Bob");
  EXPECT_TRUE(items[0].Format.Bold);
  EXPECT_EQ(items[1].Kind(), TInlineKind::Mark);
  EXPECT_EQ(items[2].Text, "!");
  EXPECT_FALSE(items[2].Format.Bold);
}

TEST(Find, ReplaceAllChangesTheStoryOfTheSelectionOnly) {
  auto model = std::make_shared<TDocument>();
  TParagraph& body = AddParagraph(model->Main(), "<#X> and <#x> and <#X");
  TShape& box = body.AppendShape("<anchor/>", true);
  AddParagraph(box.Story(), "box <#X>");
  model->Normalize();
  TModelWord word(model);

  word.Doc.Get("Content").Call("Select");
  word.Selection().Get("Find").Call(
      "Execute", {"<#X>", false, false, false, false, false, true, 1, false, "1", 2});
  EXPECT_EQ(word.Text(), "1 and 1 and <#X\r");
  EXPECT_EQ(TextOfStory(box.Story()), "box <#X>\r");
  EXPECT_EQ(word.Selection().Get("Start").AsInteger(), 0);
  EXPECT_EQ(word.Selection().Get("End").AsInteger(), 0);

  word.Doc.Get("Shapes").Call("Item", {1}).Call("Select");
  word.Selection().Get("Find").Call(
      "Execute", {"<#x>", false, false, false, false, false, true, 1, false, "2", 2});
  EXPECT_EQ(TextOfStory(box.Story()), "box 2\r");
  EXPECT_EQ(word.Text(), "1 and 1 and <#X\r");
}

TEST(Find, ReplaceAllDoesNotSearchTheTextItInserts) {
  TWord word;
  word.Selection().Call("TypeText", {"xa ya za"});
  word.Select(4, 4);  // after "xa y": the selection moves with the replacements before it
  word.ReplaceAll("a", "aa");
  EXPECT_EQ(word.Text(), "xaa yaa zaa\r");
  EXPECT_EQ(word.Start(), 5);
  word.Select(6, 6);
  word.ReplaceAll("aa", "");
  EXPECT_EQ(word.Text(), "x y z\r");
  EXPECT_EQ(word.Start(), 3);  // the start lay inside a replaced occurrence: where it began
  EXPECT_FALSE(
      word.Selection()
          .Get("Find")
          .Call("Execute", {"q", false, false, false, false, false, true, 1, false, "r", 2})
          .AsBoolean());
}

// What a replace-all does to a story's text, worked out on the text: every occurrence of
// an ASCII text, letter case ignored, left to right.
std::string ReplacedText(const std::string& text, const std::string& find,
                         const std::string& replacement) {
  auto upper = [](std::string value) {
    for (char& c : value)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return value;
  };
  const std::string folded = upper(text);
  const std::string foldedFind = upper(find);
  std::string result;
  size_t from = 0;
  for (size_t at = folded.find(foldedFind); at != std::string::npos;
       at = folded.find(foldedFind, from)) {
    result.append(text, from, at - from).append(replacement);
    from = at + find.size();
  }
  return result + text.substr(from);
}

// Seeded random choices of a number below a count.
class TRandomPick {
 public:
  explicit TRandomPick(uint32_t seed) : FRandom(seed) {}
  size_t operator()(size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(FRandom);
  }

 private:
  std::mt19937 FRandom;
};

std::string Tag(size_t i) {
  return "<#T" + std::to_string(i) + ">";
}

// Paragraphs and tables pasted whole into a story that answers from its index are found.
TEST(Find, ReplaceAllFindsWhatWasPastedWhole) {
  TWord word;
  word.Selection().Call("TypeText", {"a\r<#T1>\rb\r"});
  word.Doc.Get("Tables").Call("Add", {word.Selection().Get("Range"), 1, 2});
  word.Selection().Call("TypeText", {"<#t1>"});
  for (int i = 0; i < 4; ++i) {
    word.Doc.Get("Content").Call("Select");
    word.ReplaceAll("<#none>", "x");
  }
  word.Doc.Get("Content").Call("Select");
  word.Selection().Call("Copy");
  word.Select(0, 0);
  word.Selection().Call("Paste");
  word.Doc.Get("Content").Call("Select");
  word.ReplaceAll("<#T1>", "v");
  EXPECT_EQ(word.Text(), "a\rv\rb\rv\a\a\a\ra\rv\rb\rv\a\a\a\r");
}

// Once a story has been searched whole a few times it answers replace-alls from an index
// of its paragraphs; edits of every kind between them must reach the index. Random typing
// (with paragraph ends), deletions over paragraph marks, pasting, a paragraph grown long
// and replacements that bring in other tags are checked against the text worked out alone.
TEST(Find, ReplaceAllFindsWhatEditsBroughtInAndNothingTheyTookAway) {
  TRandomPick pick(20261224);
  TWord word;
  std::string typed;
  for (size_t i = 0; i < 200; ++i)
    typed += "line " + std::to_string(i) + " " + Tag(i % 10) + (i % 3 ? " end\r" : "\r");
  word.Selection().Call("TypeText", {typed});
  auto somewhere = [&] { return static_cast<int64_t>(pick(word.Text().size())); };
  const std::vector<std::string> pieces = {"\r", "T2> <#", "<#T1", "0>"};
  const std::vector<std::string> values = {"", "v", "<#T3>", "x <#t7> y", "\v", "<#T"};
  for (int step = 0; step < 800; ++step) {
    const std::string before = word.Text();
    const int64_t at = somewhere();
    switch (step == 100 ? 5 : pick(6)) {
      case 0:
        word.Select(at, at);
        word.Selection().Call("TypeText", {pick(2) ? Tag(pick(12)) : pieces[pick(pieces.size())]});
        break;
      case 1:
        word.Select(at, std::min<int64_t>(static_cast<int64_t>(before.size()),
                                          at + static_cast<int64_t>(pick(60))));
        word.Selection().Call("Delete");
        break;
      case 2: {
        word.Select(at, std::min<int64_t>(static_cast<int64_t>(before.size()) - 1,
                                          at + 1 + static_cast<int64_t>(pick(80))));
        word.Selection().Call("Copy");
        const int64_t to = somewhere();
        word.Select(to, to);
        word.Selection().Call("Paste");
        break;
      }
      case 5:
        word.Select(at, at);
        word.Selection().Call("TypeText", {std::string(5000, 'a') + Tag(4) + " " + Tag(5)});
        break;
      default: {
        word.Doc.Get("Content").Call("Select");
        const std::string find = Tag(pick(12));
        const std::string value = values[pick(values.size())];
        word.ReplaceAll(find, value);
        const std::string expected = ReplacedText(before, find, value);
        ASSERT_EQ(word.Text(), expected) << "step " << step;
        const bool found = ReplacedText(before, find, "") != before;
        EXPECT_EQ(word.Selection().Get("Find").Get("Found").AsBoolean(), found) << "step " << step;
      }
    }
  }
}

// A search that goes on far from where it starts answers from the story's index once the
// story keeps one: it must find the first occurrence inside the selection (or after the
// insertion point) as a walk over the text does, while typing and deleting change the
// paragraphs and their positions.
TEST(Find, FarSearchesFindTheFirstOccurrenceAsAWalkDoes) {
  TRandomPick pick(20270102);
  TWord word;
  std::string typed;
  for (size_t i = 0; i < 400; ++i)
    typed += "line " + std::to_string(i) + (i % 37 == 0 ? " " + Tag(i % 11) : "") + "\r";
  word.Selection().Call("TypeText", {typed});
  for (int i = 0; i < 4; ++i) {
    word.Doc.Get("Content").Call("Select");
    word.ReplaceAll("<#none>", "x");
  }
  for (int step = 0; step < 600; ++step) {
    const std::string text = word.Text();
    const auto size = static_cast<int64_t>(text.size());
    const auto at = static_cast<int64_t>(pick(text.size()));
    if (step % 3 == 0) {
      word.Select(at, pick(2) ? at : std::min<int64_t>(size - 1, at + 1 + pick(40)));
      word.Selection().Call("TypeText", {pick(2) ? Tag(pick(11)) : "\rnew " + Tag(pick(11))});
      continue;
    }
    const int64_t end = pick(3) ? at : std::min<int64_t>(size, at + pick(6000));
    word.Select(at, end);
    const std::string find = Tag(pick(11));
    // Where a walk finds it: in the span, or from the insertion point to the story's end.
    const size_t hit = text.find(find, static_cast<size_t>(at));
    const bool expected =
        hit != std::string::npos && (end == at || static_cast<int64_t>(hit + find.size()) <= end);
    ASSERT_EQ(word.Find(find), expected)
        << "step " << step << ": " << find << " in " << at << "-" << end;
    if (expected) {
      EXPECT_EQ(word.Start(), static_cast<int64_t>(hit)) << "step " << step;
      EXPECT_EQ(word.End(), static_cast<int64_t>(hit + find.size())) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace merivo::wordproc::testing
