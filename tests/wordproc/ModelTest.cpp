#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

#include <merivo/wordproc/edit/TableEdit.h>
#include <merivo/wordproc/model/NodeMemory.h>
#include <merivo/wordproc/model/Verify.h>
#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

// Children are linked through each other; freeing a long story or a large table must not
// recurse once per child.
// A cache that no longer agrees with the characters is a fault the checker names, with
// its story; a document built through the model is sound.
TEST(Model, VerifyNamesWhatNoLongerAgreesWithTheText) {
  TDocument document;
  AddParagraph(document.Main(), "one");
  AddTable(document.Main(), {{"a", "b"}, {"c", "d"}});
  AddParagraph(AddParagraph(document.Main(), "box: ").AppendShape("<box/>", true).Story(), "in");
  document.Normalize();
  EXPECT_EQ(Verify(document), std::vector<std::string>{});

  document.Shapes().front()->Story().Counts().Add("x", 1);
  EXPECT_EQ(Verify(document),
            std::vector<std::string>{
                "a shape's story at 0: the story's counts of its characters differ from its text"});
}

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

// A story is a node like the others: held by a pointer, it outlives its document, and when
// its last share goes its million paragraphs are freed one after the other; a paragraph a
// position still holds stays, detached and linked to none.
TEST(Model, AStoryOutlivesItsDocumentAndIsFreedWithoutRecursion) {
  constexpr size_t kCount = 1000000;
  auto model = std::make_shared<TDocument>();
  for (size_t i = 0; i < kCount; ++i)
    AddParagraph(model->Main(), "p");
  TNodePtr<TStory> story = model->MainPtr();
  const TAnchor middle = AnchorWithin(*story, kCount);
  model.reset();
  EXPECT_EQ(story->Document(), nullptr);
  EXPECT_FALSE(middle.Leaf->IsAttached());
  EXPECT_EQ(AbsolutePosition(middle), kCount);
  story.reset();
  const TParagraph& kept = *middle.Paragraph();
  EXPECT_EQ(kept.Story(), nullptr);
  EXPECT_EQ(kept.Next(), nullptr);
  EXPECT_EQ(kept.Prev(), nullptr);
  EXPECT_EQ(kept.Text(), "p");
}

// A position at a row's end mark holds the row, of which the mark is part: the row stays,
// detached and whole, once its table has gone, and no new row takes its memory.
TEST(Model, APositionAtARowEndKeepsItsRowOnceTheTableHasGone) {
  auto model = std::make_shared<TDocument>();
  TStory& story = model->Main();
  AddTable(story, {{"a", "b"}});
  AddParagraph(story, "");
  const TAnchor atEnd = EndOf(*story.First()->AsTable()->FirstRow());
  ASSERT_EQ(atEnd.Leaf->Kind(), TNodeKind::RowEnd);
  story.Remove(*story.First());
  AddTable(story, {{"c", "d"}, {"e", "f"}});

  EXPECT_FALSE(atEnd.Leaf->IsAttached());
  const TRow& row = *static_cast<const TRowEnd&>(*atEnd.Leaf).Row();
  EXPECT_EQ(row.Table(), nullptr);
  EXPECT_EQ(row.FirstCell()->First()->AsParagraph()->Text(), "a");
  EXPECT_EQ(row.LastCell()->First()->AsParagraph()->Text(), "b");
  EXPECT_EQ(TextOfStory(story), "\rc\ad\a\ae\af\a\a");
}

// Inserts and removes anywhere in a list of children, checked after each against a plain
// list: the links both ways, the ends, the count, and where the parent places each child
// and finds each position (by walking while the list is short, by its index once long).
template <class T, class TParent>
void EditChildrenAtRandom(TParent& parent, const typename T::TList& list,
                          const std::function<TNodePtr<T>(size_t length)>& make,
                          const std::function<void(T* before, TNodePtr<T> child)>& insert,
                          const std::function<void(T& child)>& remove,
                          const std::function<size_t(const T& child)>& startOf,
                          const std::function<const T*(size_t position)>& childAt) {
  std::mt19937 random(7);
  std::vector<T*> expected;
  for (int step = 0; step < 400; ++step) {
    // Grow to several times kFew, shrink, grow again.
    const bool growing = step % 200 < 120;
    if (!remove || expected.empty() || (random() % 4 != 0) == growing) {
      const size_t at = random() % (expected.size() + 1);
      TNodePtr<T> child = make(1 + random() % 5);
      T* added = child.get();
      insert(at < expected.size() ? expected[at] : nullptr, std::move(child));
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), added);
    } else {
      const size_t at = random() % expected.size();
      remove(*expected[at]);
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    }

    std::vector<T*> forward;
    for (const auto& child : list)
      forward.push_back(child.get());
    std::vector<T*> backward;
    for (T* child = list.Last(); child; child = child->Prev())
      backward.insert(backward.begin(), child);
    ASSERT_EQ(forward, expected) << "step " << step;
    ASSERT_EQ(backward, expected) << "step " << step;
    EXPECT_EQ(list.First(), expected.empty() ? nullptr : expected.front());
    EXPECT_EQ(list.back().get(), expected.empty() ? nullptr : expected.back());
    EXPECT_EQ(list.size(), expected.size());
    size_t start = 0;
    for (const T* child : expected) {
      EXPECT_EQ(startOf(*child), start) << "step " << step;
      EXPECT_EQ(childAt(start + child->Length() - 1), child) << "step " << step;
      start += child->Length();
    }
    EXPECT_EQ(childAt(start), nullptr);
    EXPECT_EQ(parent.Length(), start + (parent.Kind() == TNodeKind::Row ? 1 : 0));
  }
}

TEST(Model, ChildrenInsertedAndRemovedAnywhereKeepTheirLinksAndPlaces) {
  auto model = std::make_shared<TDocument>();
  TTable& table = model->Main().AppendTable();
  TCell& cell = table.AppendRow().AppendCell();
  EditChildrenAtRandom<TBlock>(
      cell, cell.Blocks(),
      [](size_t length) -> TNodePtr<TBlock> {
        auto paragraph = NewNode<TParagraph>();
        paragraph->AppendRun(std::string(length - 1, 'x'), {});
        return paragraph;
      },
      [&](TBlock* before, TNodePtr<TBlock> block) { cell.Insert(before, std::move(block)); },
      [&](TBlock& block) { cell.Remove(block); },
      [&](const TBlock& block) { return cell.BlockStart(block); },
      [&](size_t position) { return cell.BlockAt(position).first; });

  TTable& rows = model->Main().AppendTable();
  EditChildrenAtRandom<TRow>(
      rows, rows.Rows(),
      [](size_t length) {
        auto row = NewNode<TRow>();
        AddParagraph(row->AppendCell(), std::string(length - 1, 'x'));
        return row;
      },
      [&](TRow* before, TNodePtr<TRow> row) { rows.InsertRow(before, std::move(row)); },
      [&](TRow& row) { rows.RemoveRow(row); },
      [&](const TRow& row) { return rows.LocateRow(row).second; },
      [&](size_t position) { return rows.RowAt(position).first; });

  TRow& row = model->Main().AppendTable().AppendRow();
  EditChildrenAtRandom<TCell>(
      row, row.Cells(),
      [](size_t length) {
        auto added = NewNode<TCell>();
        AddParagraph(*added, std::string(length - 1, 'x'));
        return added;
      },
      [&](TCell* before, TNodePtr<TCell> added) { row.InsertCell(before, std::move(added)); },
      nullptr, [&](const TCell& child) { return PositionWithin(row, StartOf(child)); },
      [&](size_t position) -> const TCell* {
        const TAnchor at = AnchorWithin(row, position);
        return at.Leaf->Kind() == TNodeKind::RowEnd ? nullptr : CellOf(*at.Leaf);
      });
}

// Documents built on several threads at once, each handed to another thread that reads and
// frees it, keep their nodes apart: every text is read as it was written.
TEST(Model, DocumentsBuiltAndFreedOnSeveralThreadsKeepTheirNodesApart) {
  constexpr int kThreads = 4;
  std::vector<std::shared_ptr<TDocument>> built(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&built, t] {
      auto document = std::make_shared<TDocument>();
      for (int i = 0; i < 2000; ++i)
        AddParagraph(document->Main(), std::to_string(t) + ":" + std::to_string(i));
      AddTable(document->Main(), {{std::to_string(t), "cell"}});
      document->Normalize();
      built[t] = std::move(document);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([document = std::move(built[(t + 1) % kThreads]), t] {
      const int builder = (t + 1) % kThreads;
      int i = 0;
      for (const auto& block : document->Main().Blocks()) {
        const TParagraph* paragraph = block->AsParagraph();
        if (paragraph && i < 2000) {
          EXPECT_EQ(paragraph->Text(), std::to_string(builder) + ":" + std::to_string(i));
          ++i;
        }
      }
      EXPECT_EQ(Verify(*document), std::vector<std::string>{});
    });
  }
  for (std::thread& thread : threads)
    thread.join();
}

// A thread that ends gives the node memory it freed to the threads that follow.
TEST(Model, NodeMemoryOfAThreadThatEndedIsTakenByTheNext) {
  constexpr size_t kSize = sizeof(TParagraph);
  std::vector<void*> freed;
  std::thread([&freed] {
    for (int i = 0; i < 100; ++i)
      freed.push_back(AllocateNodeMemory(kSize));
    for (void* block : freed)
      FreeNodeMemory(block, kSize);
  }).join();
  std::vector<void*> taken;
  std::thread([&taken] {
    for (int i = 0; i < 100; ++i)
      taken.push_back(AllocateNodeMemory(kSize));
    for (void* block : taken)
      FreeNodeMemory(block, kSize);
  }).join();
  std::sort(freed.begin(), freed.end());
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, freed);
}

// Reports filled from one template on several threads take and give up shares of the
// same nodes at once: none is lost, so the nodes stay until the document lets them go.
TEST(Model, SharesTakenOnSeveralThreadsAtOnceAreAllCounted) {
  auto model = std::make_shared<TDocument>();
  AddTable(model->Main(), {{"a", "b"}});
  AddParagraph(model->Main(), "c");
  std::vector<const TNode*> leaves;
  for (const TNode* leaf = FirstLeaf(model->Main()); leaf; leaf = NextLeaf(*leaf))
    leaves.push_back(leaf);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&leaves] {
      for (int i = 0; i < 50000; ++i) {
        std::vector<TNodePtr<TNode>> shares;
        for (const TNode* leaf : leaves)
          shares.push_back(leaf->Shared());
        const std::vector<TNodePtr<TNode>> copies = shares;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // Memory given back too early would be taken by these.
  std::vector<TNodePtr<TStory>> others;
  for (int i = 0; i < 10; ++i) {
    others.push_back(NewNode<TStory>(static_cast<TDocument*>(nullptr)));
    AddTable(*others.back(), {{"x", "y"}});
    AddParagraph(*others.back(), "z");
  }
  EXPECT_EQ(TextOfStory(model->Main()), "a\ab\a\ac\r");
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
