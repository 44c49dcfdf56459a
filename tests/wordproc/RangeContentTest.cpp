// The members that copy content from one place of a story to another, keep a replace to a
// selection, give sections their own headers and start lists anew.
#include <gtest/gtest.h>

#include <merivo/wordproc/model/Sections.h>
#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// A span of the main story as a range of its own.
OleVariant SpanRange(const TWordCalls& word, int64_t start, int64_t end) {
  const OleVariant range = word.Doc.Get("Content").Get("Duplicate");
  range.Call("SetRange", {start, end});
  return range;
}

std::string Marked(std::string text) {
  std::replace(text.begin(), text.end(), '\x07', '|');
  return text;
}

TEST(RangeContent, ReplaceAllWithWrapStopKeepsToTheSelection) {
  TWord word;
  word.Selection().Call("TypeText", {"tag one tag two tag"});
  word.Select(4, 15);
  EXPECT_TRUE(
      word.Selection()
          .Get("Find")
          .Call("Execute", {"TAG", false, false, false, false, false, true, 0, false, "<value>", 2})
          .AsBoolean());
  EXPECT_EQ(word.Text(), "tag one <value> two tag\r");
  EXPECT_EQ(word.Start(), 4);
  EXPECT_EQ(word.End(), 4);
  // Nothing inside the selection: nothing anywhere is replaced.
  word.Select(0, 3);
  word.Selection().Get("Find").Call(
      "Execute", {"two", false, false, false, false, false, true, 0, false, "2", 2});
  EXPECT_EQ(word.Text(), "tag one <value> two tag\r");
}

TEST(RangeContent, FormattedTextCopiesASpanAndPastedRowsGoInAsRows) {
  auto model = std::make_shared<TDocument>();
  AddParagraph(model->Main(), "first");
  AddParagraph(model->Main(), "second");
  AddTable(model->Main(), {{"a", "b"}, {"c", "d"}});
  AddParagraph(model->Main(), "");
  model->Normalize();
  TModelWord word(model);
  // "first\r" 0-6, "second\r" 6-13, the table from 13: row "a|b||" 13-18, "c|d||" 18-23.
  SpanRange(word, 0, 0).Put("FormattedText", SpanRange(word, 6, 13));
  EXPECT_EQ(Marked(word.Text()), "second\rfirst\rsecond\ra|b||c|d||\r");
  // The second row, pasted at the start of the first, goes in above it as a row.
  SpanRange(word, 25, 30).Call("Copy");
  const OleVariant place = SpanRange(word, 20, 20);
  place.Call("Paste");
  EXPECT_EQ(Marked(word.Text()), "second\rfirst\rsecond\rc|d||a|b||c|d||\r");
  EXPECT_EQ(place.Get("Start").AsInteger(), 20);
  EXPECT_EQ(place.Get("End").AsInteger(), 25);
  EXPECT_EQ(model->Main().Blocks().size(), 5u);
}

TEST(RangeContent, SectionsCopiedOrUnlinkedShowHeadersOfTheirOwn) {
  auto model = std::make_shared<TDocument>();
  TStory& header = model->Others().AddHeaderFooter(TStoryKind::Header);
  AddParagraph(header, "Header");
  model->Others().NameHeaderFooter("rIdH", header);
  const std::string reference =
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
  AddParagraph(model->Main(), "one").SetSectionPropsXml(reference);
  AddParagraph(model->Main(), "two");
  model->SetSectionPropsXml("<w:sectPr/>");
  model->Normalize();
  TModelWord word(model);
  const OleVariant sections = word.Doc.Get("Sections");
  auto headerOf = [&](int section) {
    return sections.Call("Item", {section}).Get("Headers").Call("Item", {1});
  };
  // The last section shows the first one's header, as a section without one of its own.
  EXPECT_TRUE(headerOf(2).Get("LinkToPrevious").AsBoolean());
  headerOf(2).Put("LinkToPrevious", false);
  EXPECT_FALSE(headerOf(2).Get("LinkToPrevious").AsBoolean());
  EXPECT_EQ(headerOf(2).Get("Range").Get("Text").AsString(), "Header\r");

  // A copy of the first section's paragraph is a section with a copy of its header.
  SpanRange(word, 0, 0).Put("FormattedText", SpanRange(word, 0, 4));
  ASSERT_EQ(sections.Get("Count").AsInteger(), 3);
  const std::vector<std::string_view> props = SectionPropsOf(*model);
  EXPECT_NE(OwnReference(props[0], false, THeaderFooterType::Primary), "rIdH");
  EXPECT_EQ(OwnReference(props[1], false, THeaderFooterType::Primary), "rIdH");
  EXPECT_EQ(headerOf(1).Get("Range").Get("Text").AsString(), "Header\r");
  EXPECT_NE(HeaderFooterOf(*model, props, 0, false, THeaderFooterType::Primary), &header);
  EXPECT_EQ(model->Others().HeaderFooterIds().size(), 3u);
}

TEST(RangeContent, ListsOfASpanStartAgainAsNewInstances) {
  auto model = std::make_shared<TDocument>();
  const std::string numbered = "<w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr>";
  for (const char* text : {"a", "b", "c"})
    AddParagraph(model->Main(), text).SetPropsXml(numbered);
  model->Others().Definitions().SetPackageListIds(7, 3);
  model->Normalize();
  TModelWord word(model);
  // The span of "b" and "c" holds one list, which becomes list 8 counting from 1.
  const OleVariant lists = SpanRange(word, 2, 6).Get("Lists");
  ASSERT_EQ(lists.Get("Count").AsInteger(), 1);
  const OleVariant list = lists.Call("Item", {1});
  list.Call("ApplyListTemplate", {list.Get("Range").Get("ListFormat").Get("ListTemplate"), false});
  const auto& restarts = model->Others().Definitions().Restarts();
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].NumberingId, 8);
  EXPECT_EQ(restarts[0].From, 4);
  std::vector<std::string> props;
  for (const auto& block : model->Main().Blocks())
    props.push_back(block->AsParagraph()->PropsXml());
  EXPECT_NE(props[0].find("w:val=\"4\""), std::string::npos);
  EXPECT_NE(props[1].find("w:val=\"8\""), std::string::npos);
  EXPECT_NE(props[2].find("w:val=\"8\""), std::string::npos);
}

}  // namespace
}  // namespace merivo::wordproc::testing
