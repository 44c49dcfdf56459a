/*
 * Drives copy and paste through the selection's automation calls on small in-memory documents,
 * then checks the text, the selection and the saved model. Copy takes what is selected, and Paste
 * puts it where the selection then stands, so the order of select, copy, move to the target and
 * paste matters in these tests. The clipboard is reached through a global call, which lets content
 * pass from one word object to another.
 */
#include <gtest/gtest.h>

#include <merivo/framework/Clipboard.h>
#include "WordTestSupport.h"

namespace merivo::wordproc::testing {
namespace {

constexpr const char* kSectionProps =
    "<w:sectPr><w:pgSz w:w=\"12240\"/><w:pgMar w:left=\"1440\" w:right=\"1440\"/></w:sectPr>";

// A template: a heading, a table with cell properties, a text box and a picture, a
// final section and a package of parts the model does not read.
std::shared_ptr<TDocument> Template(const std::shared_ptr<TPackage>& package) {
  auto model = std::make_shared<TDocument>();
  // The last argument makes the run bold, which the copy test later looks for in the pasted
  // heading.
  TParagraph& heading = AddParagraph(model->Main(), "Report <#Title>", true);
  heading.SetPropsXml("<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>");
  heading.AppendMark("<w:bookmarkStart w:id=\"0\" w:name=\"top\"/>");
  TTable& table = AddTable(model->Main(), {{"Name", "Price"}, {"<#Name>", "<#Price>"}});
  table.SetPropsXml("<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>");
  table.FirstRow()->FirstCell()->SetPropsXml("<w:tcPr><w:shd w:fill=\"DDDDDD\"/></w:tcPr>");
  // This paragraph ends up with four items in a fixed order: text, text box, picture, bookmark
  // end. The box has a story of its own, so its words do not show in the main text.
  TParagraph& last = AddParagraph(model->Main(), "Total");
  AddParagraph(last.AppendShape("<box/>", true).Story(), "in the box");
  last.AppendObject("<w:drawing>logo</w:drawing>");
  last.AppendMark("<w:bookmarkEnd w:id=\"0\"/>");
  model->SetSectionPropsXml(kSectionProps);
  model->SetPackage(package);
  model->Normalize();
  return model;
}

// A package handle for comparing identities: the type stays opaque to this layer.
std::shared_ptr<TPackage> SomePackage() {
  // The aliasing constructor ties the handle's lifetime to the int while it points to that int
  // under another type. Releasing the last handle frees the int, so the package type need not be
  // complete. The pointer may be compared but not dereferenced.
  auto holder = std::make_shared<int>(0);
  return std::shared_ptr<TPackage>(holder, reinterpret_cast<TPackage*>(holder.get()));
}

TEST(Clipboard, CopyOfTheWholeStoryAndPasteIntoANewDocumentReproduceIt) {
  const auto package = SomePackage();
  TModelWord word(Template(package));
  const std::string text = word.Text();
  word.Selection().Call("WholeStory");
  word.Selection().Call("Copy");
  EXPECT_EQ(Clipboard().AsText(), text);
  // The new document takes over the selection, so the Paste below lands in it and not in the
  // template.
  OleVariant copy = word.App.Get("Documents").Call("Add");
  word.Selection().Call("Paste");
  // Everything read from the copy after this point has to hold without the source document being
  // open.
  word.Doc.Call("Close");

  EXPECT_EQ(copy.Get("Content").Get("Text").AsString(), text);
  EXPECT_EQ(copy.Get("Tables").Get("Count").AsInteger(), 1);
  ASSERT_EQ(copy.Get("Shapes").Get("Count").AsInteger(), 1);
  copy.Get("Shapes").Call("Item", {1}).Call("Select");
  EXPECT_EQ(word.Selection().Get("Text").AsString(), "in the box\r");

  copy.Call("SaveAs", {OleVariant::ByRef("/out.docx"), 0});
  const TDocument& pasted = *word.Files->Saved.back().Document;
  // The package is compared by pointer: the pasted document shares the very same package and does
  // not get an equal one.
  EXPECT_EQ(pasted.Package(), package);
  EXPECT_EQ(pasted.SectionPropsXml(), kSectionProps);
  const auto& blocks = pasted.Main().Blocks();
  // Exactly heading, table and last paragraph: a new document's own empty paragraph must not
  // remain beside the pasted blocks.
  ASSERT_EQ(blocks.size(), 3u);
  const TParagraph& heading = *blocks.front()->AsParagraph();
  EXPECT_EQ(heading.PropsXml(), "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>");
  EXPECT_TRUE(heading.Items().front().Format.Bold);
  EXPECT_EQ(heading.Items().back().Kind(), TInlineKind::Mark);
  const TTable& table = *(*std::next(blocks.begin()))->AsTable();
  EXPECT_EQ(table.PropsXml(), "<w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>");
  EXPECT_EQ(table.FirstRow()->FirstCell()->PropsXml(),
            "<w:tcPr><w:shd w:fill=\"DDDDDD\"/></w:tcPr>");
  const auto& lastItems = blocks.back()->AsParagraph()->Items();
  ASSERT_EQ(lastItems.size(), 4u);
  EXPECT_EQ(lastItems[1].Kind(), TInlineKind::Shape);
  EXPECT_EQ(lastItems[2].Xml(), "<w:drawing>logo</w:drawing>");
  EXPECT_EQ(lastItems[3].Xml(), "<w:bookmarkEnd w:id=\"0\"/>");

  // The copy is a document of its own: the template does not change with it.
  auto source = Template(package);
  // The test keeps its own pointer to this model, so it can still read the source after the pasted
  // document has been emptied.
  TModelWord again(source);
  again.Selection().Call("WholeStory");
  again.Selection().Call("Copy");
  OleVariant second = again.App.Get("Documents").Call("Add");
  again.Selection().Call("Paste");
  again.Selection().Call("WholeStory");
  again.Selection().Put("Text", "");
  EXPECT_EQ(TextOfStory(source->Main()), text);
  EXPECT_EQ(second.Get("Content").Get("Text").AsString(), "\r");

  // A template without page setup makes a document without one, as Word would show it.
  source->SetSectionPropsXml("");
  TModelWord plain(source);
  plain.Selection().Call("WholeStory");
  plain.Selection().Call("Copy");
  OleVariant third = plain.App.Get("Documents").Call("Add");
  plain.Selection().Call("Paste");
  third.Call("SaveAs", {OleVariant::ByRef("/plain.docx"), 0});
  EXPECT_EQ(plain.Files->Saved.back().Document->SectionPropsXml(), "");
}

TEST(Clipboard, PartialCopiesPasteInlineOrAsParagraphs) {
  // The expected point is the paste position plus the copied length, since the selection ends up
  // behind the pasted text. Copying 4 to 9 takes the five characters "ef", the mark and "gh", and
  // pasted at 1 they leave the point at 6.
  struct Case {
    int64_t copyStart, copyEnd;
    int64_t pasteAt;
    std::string expect;
    int64_t point;
  } cases[] = {
      {2, 4, 1, "XcdY\r", 3},        // text within a paragraph joins the text there
      {4, 9, 1, "Xef\rghY\r", 6},    // over a mark: a paragraph break comes along
      {0, 7, 2, "XYabcdef\r\r", 9},  // a whole paragraph pasted at a paragraph's end
  };
  for (const auto& c : cases) {
    TWord source;
    source.Selection().Call("TypeText", {"abcdef\rghi"});
    source.Select(c.copyStart, c.copyEnd);
    source.Selection().Call("Copy");
    TWord target;
    target.Selection().Call("TypeText", {"XY"});
    target.Select(c.pasteAt, c.pasteAt);
    target.Selection().Call("Paste");
    EXPECT_EQ(target.Text(), c.expect) << c.copyStart << "-" << c.copyEnd;
    EXPECT_EQ(target.Start(), c.point) << c.copyStart << "-" << c.copyEnd;
  }
}

TEST(Clipboard, PlainTextIsPastedAsTypedAndAnEmptySelectionCannotBeCopied) {
  TWord word;
  Clipboard().SetAsText("one\rtwo");
  word.Selection().Call("Paste");
  EXPECT_EQ(word.Text(), "one\rtwo\r");
  // Paste left only an insertion point, so Copy has nothing to take. It must throw and leave the
  // earlier clipboard text as it was, which the next line checks.
  EXPECT_THROW(word.Selection().Call("Copy"), EOleException);
  EXPECT_EQ(Clipboard().AsText(), "one\rtwo");
}

}  // namespace
}  // namespace merivo::wordproc::testing
