#include <gtest/gtest.h>

#include <thread>

#include "WordTestSupport.h"
#include "wordproc/edit/TableEdit.h"
#include "wordproc/model/NodeMemory.h"

namespace merivo::wordproc::testing {
namespace {

// Children are linked through each other; freeing a long story or a large table must not
// recurse once per child.
TEST(Model, LongStoriesAndLargeTablesAreFreedWithoutRecursion) {
  constexpr size_t kCount = 500000;
  auto model = std::make_shared<TDocument>();
  for (size_t i = 0; i < kCount; ++i)
    model->Main().AppendParagraph();
  TTable& table = model->Main().AppendTable();
  for (size_t i = 0; i < kCount; ++i)
    table.AppendRow().AppendCell().AppendParagraph();
  EXPECT_EQ(model->Main().Blocks().size(), kCount + 1);
  EXPECT_EQ(table.Rows().size(), kCount);
  model.reset();
}

TNodePtr<TParagraph> Detached(const std::string& text) {
  auto paragraph = NewNode<TParagraph>();
  paragraph->AppendRun(text, {});
  return paragraph;
}

TEST(Model, BlocksInsertedAndRemovedAnywhereKeepTheirOrder) {
  auto model = std::make_shared<TDocument>();
  TStory& story = model->Main();
  TBlock& b = story.Insert(nullptr, Detached("b"));
  TBlock& d = story.Insert(nullptr, Detached("d"));
  TBlock& a = story.Insert(&b, Detached("a"));
  TBlock& c = story.Insert(&d, Detached("c"));
  EXPECT_EQ(TextOfStory(story), "a\rb\rc\rd\r");

  const TNodePtr<TBlock> removed = story.Remove(b);
  EXPECT_EQ(removed->Next(), nullptr);
  EXPECT_EQ(removed->Prev(), nullptr);
  EXPECT_EQ(a.Next(), &c);
  EXPECT_EQ(c.Prev(), &a);
  story.Remove(d);
  EXPECT_EQ(story.Last(), &c);
  EXPECT_EQ(story.Blocks().back().get(), &c);
  story.Remove(a);
  EXPECT_EQ(story.First(), &c);
  EXPECT_EQ(story.Blocks().size(), 1u);
  EXPECT_EQ(TextOfStory(story), "c\r");
}

// Rows copied from a template row share the property XML of its row, cells, paragraphs
// and runs instead of holding copies, so that large filled tables stay small.
TEST(Model, RowsInsertedFromATemplateRowShareItsProperties) {
  auto model = std::make_shared<TDocument>();
  TTable& table = model->Main().AppendTable();
  TRow& row = table.AppendRow();
  row.SetPropsXml("<w:trPr><w:cantSplit/></w:trPr>");
  TCell& cell = row.AppendCell();
  cell.SetPropsXml("<w:tcPr><w:shd w:fill=\"FFFF00\"/></w:tcPr>");
  TParagraph& paragraph = cell.AppendParagraph();
  paragraph.SetPropsXml("<w:pPr><w:jc w:val=\"right\"/></w:pPr>");
  paragraph.AppendRun("x", TCharFormat{false, "<w:rPr><w:i/></w:rPr>"});
  model->Normalize();

  TRow& copy = InsertRowsAbove(row, 1);
  const TCell& copiedCell = *copy.FirstCell();
  const TParagraph& copiedParagraph = *copiedCell.First()->AsParagraph();
  EXPECT_EQ(&copy.PropsXml(), &row.PropsXml());
  EXPECT_EQ(&copiedCell.PropsXml(), &cell.PropsXml());
  EXPECT_EQ(&copiedParagraph.PropsXml(), &paragraph.PropsXml());
  ASSERT_EQ(copiedParagraph.Items().size(), 1u);
  EXPECT_EQ(&copiedParagraph.Items()[0].Format.PropsXml.Str(),
            &paragraph.Items()[0].Format.PropsXml.Str());
}

// Properties read from a file come one string per element; equal ones become one string,
// which lives as long as something refers to it, whichever thread lets it go.
TEST(Model, EqualPropertiesAreOneStringWhileInUse) {
  const std::string xml = "<w:rPr><w:i/></w:rPr>";
  auto first = std::make_unique<TSharedXml>(xml);
  const TSharedXml second(xml);
  EXPECT_EQ(&first->Str(), &second.Str());
  EXPECT_TRUE(*first == second);
  EXPECT_FALSE(second == TSharedXml("<w:rPr><w:b/></w:rPr>"));
  first.reset();
  EXPECT_EQ(second.Str(), xml);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 20000; ++i) {
        const TSharedXml made("<w:shd w:fill=\"" + std::to_string((i + t) % 3) + "\"/>");
        const TSharedXml copy = made;
        EXPECT_EQ(copy.Str(), "<w:shd w:fill=\"" + std::to_string((i + t) % 3) + "\"/>");
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
}

// Paragraphs that look alike share one set of properties: each setter changes only its own
// part, and only for the paragraph it is called on.
TEST(Model, ParagraphsShareTheirPropertiesUntilOneChanges) {
  const TSharedXml props("<w:pPr><w:jc w:val=\"right\"/></w:pPr>");
  const TCharFormat mark{true, "<w:rPr><w:i/></w:rPr>"};
  const TSharedXml section("<w:sectPr/>");
  TParagraph first;
  TParagraph second;
  for (TParagraph* paragraph : {&first, &second}) {
    paragraph->SetPropsXml(props);
    paragraph->SetMarkFormat(mark);
    paragraph->SetSectionPropsXml(section);
  }
  EXPECT_EQ(&first.MarkFormat(), &second.MarkFormat());

  second.SetMarkFormat(TCharFormat{false, mark.PropsXml});
  EXPECT_EQ(first.MarkFormat(), mark);
  EXPECT_FALSE(second.MarkFormat().Bold);
  EXPECT_EQ(second.MarkFormat().PropsXml, mark.PropsXml);
  for (const TParagraph* paragraph : {&first, &second}) {
    EXPECT_EQ(paragraph->SharedPropsXml(), props);
    EXPECT_EQ(paragraph->SharedSectionPropsXml(), section);
  }
  second.SetPropsXml({});
  second.SetSectionPropsXml({});
  second.SetMarkFormat({});
  EXPECT_EQ(second.PropsXml(), "");
  EXPECT_EQ(second.SectionPropsXml(), "");
  EXPECT_EQ(second.MarkFormat(), TCharFormat());
  EXPECT_EQ(first.PropsXml(), props.Str());
  EXPECT_EQ(first.SectionPropsXml(), section.Str());
}

TEST(Model, CellsShareTheirPropertiesUntilOneChanges) {
  const TSharedXml props("<w:tcPr><w:shd w:fill=\"FFFF00\"/></w:tcPr>");
  const TCellMerge merge{2, TVMerge::Restart};
  TCell first;
  TCell second;
  for (TCell* cell : {&first, &second}) {
    cell->SetPropsXml(props);
    cell->SetMerge(merge);
    cell->SetWidthTwips(1440);
  }
  EXPECT_EQ(&first.Merge(), &second.Merge());

  second.SetWidthTwips(std::nullopt);
  EXPECT_EQ(first.WidthTwips(), 1440);
  EXPECT_EQ(second.WidthTwips(), std::nullopt);
  second.SetMerge({});
  EXPECT_EQ(first.Merge(), merge);
  EXPECT_EQ(second.Merge(), TCellMerge());
  EXPECT_EQ(second.SharedPropsXml(), props);
  second.SetPropsXml({});
  EXPECT_EQ(second.PropsXml(), "");
  EXPECT_EQ(first.SharedPropsXml(), props);
}

}  // namespace
}  // namespace merivo::wordproc::testing
