#include <gtest/gtest.h>

#include <random>

#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// The characters of UTF-8 text, one code point each.
std::u32string CodePoints(const std::string& text) {
  std::u32string points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points += point;
    i += length;
  }
  return points;
}

char32_t FoldAscii(char32_t c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Where an ASCII text first stands in points at or after from, letter case ignored.
size_t FindIn(const std::u32string& points, const std::u32string& text, size_t from) {
  for (size_t at = from; at + text.size() <= points.size(); ++at) {
    size_t k = 0;
    while (k < text.size() && FoldAscii(points[at + k]) == FoldAscii(text[k]))
      ++k;
    if (k == text.size())
      return at;
  }
  return std::u32string::npos;
}

// A paragraph far longer than one piece of text, of runs in two formats with bookmarks
// between them and letters of two, three and four bytes, is edited at random through the
// selection: text put over spans, typed and deleted, spans read, searches and replace-alls
// run. Each step
// is checked against the characters worked out alone, and the bookmarks all stay.
// Replace-alls change every occurrence, however the text is cut into items.
TEST(LongParagraph, EditsSearchesAndReadsAnywhereAgreeWithTheCharacters) {
  auto model = std::make_shared<TDocument>();
  TParagraph& paragraph = model->Main().AppendParagraph();
  std::string initial;
  for (int run = 0; run < 24; ++run) {
    std::string text;
    for (int i = 0; i < 60; ++i)
      text += "word" + std::to_string(run * 60 + i) +
              (i % 7 ? " " : " \u00e9t\u00e9 \u20ac \U0001F600 ");
    paragraph.AppendRun(text, TCharFormat{run % 2 == 1, {}});
    paragraph.AppendMark("<w:bookmarkStart w:id=\"" + std::to_string(run) + "\" w:name=\"b\"/>");
    initial += text;
  }
  model->Normalize();
  ASSERT_GT(initial.size(), 4 * TParagraph::kLongRun);
  auto marks = [&] {
    size_t count = 0;
    for (const TInline& item : model->Main().First()->AsParagraph()->Items())
      count += item.Kind() == TInlineKind::Mark;
    return count;
  };
  const size_t markCount = marks();
  TModelWord word(model);
  std::u32string expected = CodePoints(initial);

  std::mt19937 random(20261225);
  auto pick = [&](size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(random);
  };
  const std::vector<std::string> texts = {
      "", "x", "%N1+", "\u00e9\u00e9", "\U0001F600 a", std::string(3000, 'z')};
  const std::vector<std::string> searches = {"word1", "%N1", "ZZZ", "t\u00e9 \u20ac", "d77 "};
  for (int step = 0; step < 1500; ++step) {
    const size_t from = pick(expected.size() + 1);
    const size_t to = std::min(expected.size(), from + pick(40));
    word.Select(static_cast<int64_t>(from), static_cast<int64_t>(to));
    const std::string text = texts[pick(texts.size() - (step % 100 == 0 ? 0 : 1))];
    switch (pick(6)) {
      case 0:
        word.Selection().Put("Text", text);
        expected.replace(from, to - from, CodePoints(text));
        break;
      case 1:
        word.Select(static_cast<int64_t>(from), static_cast<int64_t>(from));
        word.Selection().Call("TypeText", {text});
        expected.insert(from, CodePoints(text));
        break;
      case 2:
        word.Selection().Call("Delete");
        expected.erase(from, std::max<size_t>(to - from, from < expected.size() ? 1 : 0));
        break;
      case 3:
        ASSERT_EQ(CodePoints(word.Selection().Get("Text").AsString()),
                  expected.substr(from, to - from))
            << "step " << step;
        break;
      case 4: {
        const std::string search = searches[pick(searches.size())];
        word.ReplaceAll(search, text);
        const std::u32string points = CodePoints(search);
        for (size_t at = FindIn(expected, points, 0); at != std::u32string::npos;
             at = FindIn(expected, points, at + CodePoints(text).size()))
          expected.replace(at, points.size(), CodePoints(text));
        break;
      }
      default: {
        const std::string search = searches[pick(searches.size())];
        word.Select(static_cast<int64_t>(from), static_cast<int64_t>(from));
        const size_t at = FindIn(expected, CodePoints(search), from);
        ASSERT_EQ(word.Find(search), at != std::u32string::npos) << "step " << step;
        if (at != std::u32string::npos) {
          ASSERT_EQ(word.Start(), static_cast<int64_t>(at)) << "step " << step;
        }
      }
    }
    ASSERT_EQ(CodePoints(word.Text()), expected + U"\r") << "step " << step;
  }
  EXPECT_EQ(marks(), markCount);
  for (const TInline& item : model->Main().First()->AsParagraph()->Items())
    EXPECT_LE(item.Text.size(), TParagraph::kLongRun);
}

// A long paragraph of one run is held in pieces and searched a window of them at a time:
// a text across the end of a piece, or of a window, is found.
TEST(LongParagraph, SearchesFindTextAcrossPiecesAndWindows) {
  for (const size_t at : {size_t{1020}, size_t{4094}, size_t{21000}}) {
    TWord word;
    std::string text(30000, 'a');
    text.replace(at, 6, "NEEDLE");
    word.Selection().Call("TypeText", {text});
    for (const int64_t from : {int64_t{0}, static_cast<int64_t>(at) - 3000, int64_t(at) - 1}) {
      word.Select(std::max<int64_t>(0, from), std::max<int64_t>(0, from));
      ASSERT_TRUE(word.Find("needle")) << at << " from " << from;
      EXPECT_EQ(word.Start(), static_cast<int64_t>(at)) << at << " from " << from;
    }
    word.Select(static_cast<int64_t>(at) + 1, static_cast<int64_t>(at) + 1);
    EXPECT_FALSE(word.Find("needle")) << at;
  }
}

// A paragraph of many runs is searched whole once, so that it knows where texts may stand; then
// an edit makes a text that starts in a run left as it was and ends in the next one, also
// where the two lie in different blocks of runs. Find and replace-all both see it.
TEST(LongParagraph, TextThatAnEditMakesAcrossRunsIsFound) {
  struct TCase {
    size_t Run;    // the run the text starts in, untouched by the second edit
    size_t Split;  // bytes of the text in that run
  };
  for (const TCase& c : {TCase{10, 1}, TCase{10, 3}, TCase{31, 1}, TCase{31, 2}}) {
    auto model = std::make_shared<TDocument>();
    TParagraph& paragraph = model->Main().AppendParagraph();
    constexpr int64_t kRun = 50;
    for (int run = 0; run < 40; ++run)
      paragraph.AppendRun(std::string(kRun, 'x'), TCharFormat{run % 2 == 1, {}});
    TModelWord word(model);
    const std::string needle = "NEEDLE";
    const int64_t at = static_cast<int64_t>(c.Run + 1) * kRun - static_cast<int64_t>(c.Split);
    word.Select(at, at + static_cast<int64_t>(c.Split));
    word.Selection().Put("Text", needle.substr(0, c.Split));
    // A text of characters the story holds, so that the paragraph is searched whole.
    word.ReplaceAll("NxxxxxxN", "");

    const int64_t rest = static_cast<int64_t>(needle.size() - c.Split);
    word.Select(at + static_cast<int64_t>(c.Split), at + static_cast<int64_t>(c.Split) + rest);
    word.Selection().Put("Text", needle.substr(c.Split));
    word.Select(0, 0);
    ASSERT_TRUE(word.Find("needle")) << c.Run << "/" << c.Split;
    EXPECT_EQ(word.Start(), at) << c.Run << "/" << c.Split;
    word.ReplaceAll("needle", "found");
    EXPECT_EQ(word.Text().substr(static_cast<size_t>(at), 5), "found") << c.Run << "/" << c.Split;
    EXPECT_EQ(word.Text().find("NEEDLE"), std::string::npos);
  }
}

// Where a plain run meets a bold one in a long paragraph, text put over the first bold
// character is bold, over the last plain one plain, and the insertion point between them
// types plain.
TEST(LongParagraph, NewTextTakesTheFormattingOfItsPlaceAtARunsEnd) {
  auto model = std::make_shared<TDocument>();
  TParagraph& paragraph = model->Main().AppendParagraph();
  paragraph.AppendRun(std::string(20000, 'p'), TCharFormat{false, {}});
  paragraph.AppendRun(std::string(20000, 'b'), TCharFormat{true, {}});
  model->Normalize();
  TModelWord word(model);
  auto boldOf = [&](int64_t start, int64_t end) {
    word.Select(start, end);
    return word.Selection().Get("Font").Get("Bold").AsInteger();
  };

  EXPECT_EQ(boldOf(20000, 20000), 0);
  // Text of two lines goes in through the paragraph's split, in the formatting of the
  // first character it replaces.
  word.Select(20000, 20001);
  word.Selection().Put("Text", "X\rY");
  EXPECT_EQ(boldOf(20000, 20001), -1);
  word.Select(19999, 20000);
  word.Selection().Put("Text", "Z\rW");
  EXPECT_EQ(boldOf(19999, 20000), 0);
  EXPECT_EQ(word.Text().substr(19998, 8), "pZ\rWX\rYb");
}

}  // namespace
}  // namespace merivo::wordproc::testing
