/*
 * Drives the same template through the word processor's automation members, by name and with
 * Word's numeric constants, as a client of its object model would. A fixture opens the model in a
 * test application, and the tests walk from the document to sections, story ranges, shapes and
 * properties. Much of the work goes through the one selection: selecting a range or shape decides
 * which story later finds, replaces and edits act on, so the order of calls matters. Collections
 * count from 1 here, unlike the indexes of the model itself.
 */
#include <gtest/gtest.h>

#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include "../WordTestSupport.h"
#include "DocxTestSupport.h"
#include "FolderDocx.h"

namespace merivo::wordproc {
namespace {

using test::DocxOfFolder;
using test::FailureOf;
using test::Parts;
using test::StoriesFolder;

// Reads the template anew at each call. gtest builds a fresh fixture for each test, so edits made
// in one test do not reach the next.
std::shared_ptr<TDocument> StoriesModel() {
  auto document = std::make_shared<TDocument>();
  ReadDocx(DocxOfFolder(StoriesFolder()), "stories.docx", *document);
  return document;
}

// The word processor with the template of every story open.
class StoryMembers : public ::testing::Test {
 protected:
  // "which" is "Headers" or "Footers"; types are 1 for primary, 2 for first page and 3 for even
  // pages. Asking for a header or footer that the section lacks still gives an object, while a
  // type outside the range fails in this call.
  OleVariant HeaderFooter(int section, const char* which, int type) const {
    return FWord.Doc.Get("Sections").Call("Item", {section}).Get(which).Call("Item", {type});
  }
  // Fails when the document has no story of the type, unlike HeaderFooter above.
  OleVariant StoryRange(int type) const {
    return FWord.Doc.Get("StoryRanges").Call("Item", {type});
  }
  // Reads whatever is selected now, so it shows where a preceding Select has landed.
  std::string SelectionText() const { return FWord.Selection().Get("Text").AsString(); }

  testing::TModelWord FWord{StoriesModel()};
};

TEST_F(StoryMembers, SectionsShowTheirHeadersAndFooters) {
  EXPECT_EQ(FWord.Doc.Get("Sections").Get("Count").AsInteger(), 2);
  EXPECT_EQ(HeaderFooter(1, "Headers", 1).Get("Range").Get("Text").AsString(),
            "Header <#Company>\r\r");
  EXPECT_EQ(HeaderFooter(1, "Headers", 2).Get("Range").Get("Text").AsString(),
            "First page <#FirstPage>\r");
  EXPECT_EQ(HeaderFooter(1, "Headers", 3).Get("Range").Get("Text").AsString(), "Even pages\r");
  EXPECT_TRUE(HeaderFooter(1, "Footers", 1).Get("Exists").AsBoolean());
  // The object for a missing footer can be asked whether it exists; the failure comes when its
  // range is wanted.
  EXPECT_FALSE(HeaderFooter(1, "Footers", 2).Get("Exists").AsBoolean());
  EXPECT_NE(FailureOf([&] { HeaderFooter(1, "Footers", 2).Get("Range"); }), "");
  EXPECT_NE(FailureOf([&] { HeaderFooter(1, "Headers", 4); }), "");

  // Section 2 names the same header part, takes the first page header along and has a
  // footer of its own.
  EXPECT_TRUE(HeaderFooter(2, "Headers", 1).Get("LinkToPrevious").AsBoolean());
  // The link is true for two different reasons: for the primary header both sections name the same
  // part, for the first page header section 2 has no reference of its own.
  EXPECT_TRUE(HeaderFooter(2, "Headers", 2).Get("LinkToPrevious").AsBoolean());
  EXPECT_FALSE(HeaderFooter(2, "Footers", 1).Get("LinkToPrevious").AsBoolean());
  // The first section has nothing before it to link to, so its answer is false.
  EXPECT_FALSE(HeaderFooter(1, "Headers", 1).Get("LinkToPrevious").AsBoolean());
  EXPECT_EQ(HeaderFooter(2, "Footers", 1).Get("Range").Get("Text").AsString(),
            "Closing <#Closing>\r");

  const OleVariant shapes = HeaderFooter(1, "Headers", 1).Get("Shapes");
  ASSERT_EQ(shapes.Get("Count").AsInteger(), 1);
  // Selecting a text box selects the text inside it, which moves the selection into that box's
  // story.
  shapes.Call("Item", {1}).Call("Select");
  EXPECT_EQ(SelectionText(), "Boxed <#HeaderBox>\r");
  EXPECT_EQ(HeaderFooter(2, "Footers", 1).Get("Shapes").Get("Count").AsInteger(), 0);
}

// The sections follow the body: deleting its text takes the mark that ended section 1
// and with it that section.
TEST_F(StoryMembers, SectionsFollowEditsOfTheBody) {
  // The collection is fetched once, before the deletion, and asked again afterwards: its count
  // must follow the document and not be a snapshot.
  const OleVariant sections = FWord.Doc.Get("Sections");
  ASSERT_EQ(sections.Get("Count").AsInteger(), 2);
  FWord.Doc.Get("Content").Call("Select");
  FWord.Selection().Call("Delete");
  EXPECT_EQ(sections.Get("Count").AsInteger(), 1);
  // The section that remains is the former second one, as its footer shows. Its properties belong
  // to the end of the body, while those of section 1 went with the deleted mark.
  EXPECT_EQ(HeaderFooter(1, "Footers", 1).Get("Range").Get("Text").AsString(),
            "Closing <#Closing>\r");
}

TEST_F(StoryMembers, StoryRangesByTypeAndTheNextOfEachType) {
  // Pairs of story type and the start of its text. The comparison cuts the real text to the length
  // given here, because a story may go on: the primary footer, for one, continues with a table.
  const std::vector<std::pair<int, std::string>> stories{
      {1, "Dear <#Company>, items A%N1S B%N1+ C%N1+.\x02\r"},
      {2, "\x02 Note <#NoteTag> x%N1+\r\x02 Second y%N1+\r"},
      {3, "\x02 Endnote <#EndTag>\r"},
      {4, "Comment <#CommentTag>\r"},
      {5, "Group one <#G1>\r"},
      {6, "Even pages\r"},
      {7, "Header <#Company>\r\r"},
      {9, "Invoice <#InvoiceNo> %IF <#Paid>%THENpaid%ELSEdue%ENDIF\r"},
      {10, "First page <#FirstPage>\r"},
  };
  for (const auto& [type, text] : stories) {
    const OleVariant range = StoryRange(type);
    EXPECT_EQ(range.Get("StoryType").AsInteger(), type);
    EXPECT_EQ(range.Get("Text").AsString().substr(0, text.size()), text) << type;
  }
  // Nine types are present, one for each line of the table above. The count is of types, not of
  // stories: the second primary footer and the further text boxes are reached through
  // NextStoryRange.
  EXPECT_EQ(FWord.Doc.Get("StoryRanges").Get("Count").AsInteger(), 9);
  for (int missing : {8, 11, 12}) {
    EXPECT_NE(FailureOf([&] { StoryRange(missing); }), "") << missing;
  }

  // The next primary footer is the second section's; the shared header is met once.
  const OleVariant next = StoryRange(9).Get("NextStoryRange");
  EXPECT_EQ(next.Get("Text").AsString(), "Closing <#Closing>\r");
  // The end of a chain is an empty value and not an error, so a client can loop until IsEmpty.
  EXPECT_TRUE(next.Get("NextStoryRange").IsEmpty());
  EXPECT_TRUE(StoryRange(7).Get("NextStoryRange").IsEmpty());
  EXPECT_TRUE(StoryRange(2).Get("NextStoryRange").IsEmpty());
  // Text boxes follow one another, the items of a group in their place.
  const OleVariant second = StoryRange(5).Get("NextStoryRange");
  EXPECT_EQ(second.Get("Text").AsString(), "Group two <#G2>\r");
  const OleVariant third = second.Get("NextStoryRange");
  EXPECT_EQ(third.Get("Text").AsString(), "Outer <#Outer>\r\r");
  // The box nested inside the outer one is not part of this chain; it is reached through the
  // shapes of the outer box's text.
  EXPECT_TRUE(third.Get("NextStoryRange").IsEmpty());

  EXPECT_EQ(FWord.Doc.Get("Footnotes").Get("Count").AsInteger(), 2);
  EXPECT_EQ(FWord.Doc.Get("Endnotes").Get("Count").AsInteger(), 1);
  EXPECT_EQ(FWord.Doc.Get("Comments").Get("Count").AsInteger(), 1);
}

// Moves the selection from footer to header to body and checks that its members work on the story
// selected last, while those of the document keep to the body.
TEST_F(StoryMembers, SelectedStoryIsWhereTheSelectionWorks) {
  StoryRange(9).Call("Select");
  const OleVariant selection = FWord.Selection();
  EXPECT_EQ(selection.Get("Range").Get("StoryType").AsInteger(), 9);
  ASSERT_EQ(selection.Get("Tables").Get("Count").AsInteger(), 1);
  EXPECT_EQ(FWord.Doc.Get("Tables").Get("Count").AsInteger(), 0);
  // The tag is written with ITEMS in capitals in the template, so the search has to ignore case.
  EXPECT_TRUE(FWord.Find("<#table:items>"));
  // Positions start at 0 in each story. The footer's first paragraph has 55 characters and its \r,
  // so the table's first cell begins at 56.
  EXPECT_EQ(FWord.Start(), 56);
  selection.Put("Text", "");
  // Clearing the tag empties the cell but must leave the row in place.
  EXPECT_EQ(StoryRange(9).Get("Tables").Call("Item", {1}).Get("Rows").Get("Count").AsInteger(), 2);
  // 6 is Word's unit for a whole story, so the selection goes to the start of the footer and not
  // of the body.
  selection.Call("HomeKey", {6});
  EXPECT_EQ(FWord.Start(), 0);

  // A replace in the header's story leaves the body's tag alone.
  StoryRange(7).Call("Select");
  FWord.ReplaceAll("<#Company>", "ACME");
  EXPECT_EQ(StoryRange(7).Get("Text").AsString(), "Header ACME\r\r");
  EXPECT_EQ(FWord.Text().substr(0, 15), "Dear <#Company>");
  // The body still holds this tag, so finding nothing proves that the search stays within the
  // selected header.
  EXPECT_FALSE(FWord.Find("<#Company>"));

  // Selection.Tables is the tables that the selection touches.
  StoryRange(1).Call("Select");
  EXPECT_EQ(selection.Get("Tables").Get("Count").AsInteger(), 0);
}

TEST_F(StoryMembers, GroupItemsAndTheShapesOfATextBox) {
  const OleVariant shapes = FWord.Doc.Get("Shapes");
  ASSERT_EQ(shapes.Get("Count").AsInteger(), 2);
  const OleVariant group = shapes.Call("Item", {1});
  // In Office's shape types 6 is a group and 17 a text box.
  EXPECT_EQ(group.Get("Type").AsInteger(), 6);
  const OleVariant items = group.Get("GroupItems");
  ASSERT_EQ(items.Get("Count").AsInteger(), 2);
  EXPECT_EQ(items.Call("Item", {1}).Get("Type").AsInteger(), 17);
  items.Call("Item", {2}).Call("Select");
  EXPECT_EQ(SelectionText(), "Group two <#G2>\r");

  const OleVariant outer = shapes.Call("Item", {2});
  EXPECT_EQ(outer.Get("Type").AsInteger(), 17);
  // A shape that is no group refuses this member; it does not return an empty list.
  EXPECT_NE(FailureOf([&] { outer.Get("GroupItems"); }), "");
  // Shapes anchored in a text box are not in the document's own list, which counts 2 here. The way
  // to them is the range of the box's text.
  const OleVariant inner = outer.Get("TextFrame").Get("TextRange").Get("ShapeRange");
  ASSERT_EQ(inner.Get("Count").AsInteger(), 1);
  inner.Call("Item", {1}).Call("Select");
  EXPECT_EQ(SelectionText(), "Inner <#Inner>\r");
  FWord.ReplaceAll("<#Inner>", "in");
  // Walks down again from the outer shape, so the new text is read from the document and not from
  // the selection that made the change.
  EXPECT_EQ(outer.Get("TextFrame")
                .Get("TextRange")
                .Get("ShapeRange")
                .Call("Item", {1})
                .Get("TextFrame")
                .Get("TextRange")
                .Get("Text")
                .AsString(),
            "Inner in\r");
  EXPECT_EQ(group.Get("TextFrame").Get("HasText").AsBoolean(), false);
}

TEST_F(StoryMembers, TextPropertiesTakeNewValues) {
  const OleVariant builtIn = FWord.Doc.Get("BuiltInDocumentProperties");
  // Property names match without regard to case: the lower case name here and "Title" below reach
  // the same property.
  EXPECT_EQ(builtIn.Call("Item", {"title"}).Get("Value").AsString(), "Report for <#Company>");
  builtIn.Call("Item", {"Title"}).Put("Value", "Report for ACME");
  EXPECT_EQ(builtIn.Call("Item", {"Title"}).Get("Value").AsString(), "Report for ACME");
  // A built-in property without a value reads as an empty string.
  EXPECT_EQ(builtIn.Call("Item", {"Comments"}).Get("Value").AsString(), "");

  const OleVariant custom = FWord.Doc.Get("CustomDocumentProperties");
  ASSERT_EQ(custom.Get("Count").AsInteger(), 2);
  EXPECT_EQ(custom.Call("Item", {1}).Get("Name").AsString(), "Client");
  // 4 is Office's property type for a string. The other custom property is a number: it can be
  // read as text but refuses a new value.
  EXPECT_EQ(custom.Call("Item", {1}).Get("Type").AsInteger(), 4);
  const OleVariant copies = custom.Call("Item", {"Copies"});
  EXPECT_EQ(copies.Get("Value").AsString(), "2");
  EXPECT_NE(FailureOf([&] { copies.Put("Value", "3"); }), "");
  EXPECT_NE(FailureOf([&] { custom.Call("Item", {"Missing"}); }), "");
}

// What a report run does with its template: the whole main story goes over the
// clipboard into a new document, which must receive every other story too.
TEST_F(StoryMembers, StoriesGoAlongWithACopyOfTheWholeMainStory) {
  FWord.Selection().Call("WholeStory");
  FWord.Selection().Call("Copy");
  // The source is closed before the paste, so the clipboard must hold all it needs by itself,
  // including the stories outside the main text.
  FWord.Doc.Call("Close");
  const OleVariant copy = FWord.App.Get("Documents").Call("Add");
  FWord.Selection().Call("Paste");

  // Asks through section 2, which shares the header with section 1, so both the section break and
  // the sharing must have come across.
  const OleVariant header =
      copy.Get("Sections").Call("Item", {2}).Get("Headers").Call("Item", {1}).Get("Range");
  EXPECT_EQ(header.Get("Text").AsString(), "Header <#Company>\r\r");
  header.Call("Select");
  FWord.ReplaceAll("<#Company>", "ACME");
  // The selection still lies in the header after the first replace; without this step the second
  // one would not look in the footnotes.
  copy.Get("StoryRanges").Call("Item", {2}).Call("Select");
  FWord.ReplaceAll("<#NoteTag>", "noted");
  EXPECT_EQ(copy.Get("Shapes").Call("Item", {1}).Get("GroupItems").Get("Count").AsInteger(), 2);
  copy.Get("BuiltInDocumentProperties").Call("Item", {"Subject"}).Put("Value", "Invoice 7");

  copy.Call("SaveAs", {OleVariant::ByRef("/copy.docx")});
  ASSERT_EQ(FWord.Files->Saved.size(), 1u);
  // The saved model is turned into docx bytes here, so the checks cover what would be in a file
  // and not just the state in memory.
  const auto parts = Parts(WriteDocx(*FWord.Files->Saved[0].Document, "copy.docx"));
  EXPECT_NE(parts.at("word/header1.xml").find("Header ACME"), std::string::npos);
  EXPECT_NE(parts.at("word/footnotes.xml").find("Note noted"), std::string::npos);
  EXPECT_NE(parts.at("docProps/core.xml").find("<dc:subject>Invoice 7</dc:subject>"),
            std::string::npos);
  const auto original = Parts(DocxOfFolder(StoriesFolder()));
  // No edit touched this footer, so its bytes must equal the template's even after the trip over
  // the clipboard into another document.
  EXPECT_EQ(parts.at("word/footer1.xml"), original.at("word/footer1.xml"));
}

}  // namespace
}  // namespace merivo::wordproc
