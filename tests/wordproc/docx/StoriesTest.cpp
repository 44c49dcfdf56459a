/*
 * Reads a template whose text lies in many stories (body, headers, footers, notes, comments, text
 * boxes), edits some of them in the model, writes the package out and checks the XML of its parts.
 * The path is the same in the writing tests: folder to docx bytes, Read to a document, an edit
 * through a story reference, WriteDocx, then Parts to look at the files by name. Expected strings
 * use \r for a paragraph end, \x07 for the end of a cell or row and \x02 for a note's reference
 * mark. The tests share no document, so an edit in one cannot show up in another.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/edit/TextEdit.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Notes.h>
#include <merivo/wordproc/model/Sections.h>
#include "DocxTestSupport.h"
#include "FolderDocx.h"

namespace merivo::wordproc {
namespace {

using namespace test;

// Sections count from 0 here. A missing story becomes an exception, which gtest reports as a
// failed test, so callers can use the result directly. The reference is to the document's own
// story, which lets tests compare addresses to prove that two sections share one.
const TStory& HeaderFooter(const TDocument& document, size_t section, bool footer,
                           THeaderFooterType type) {
  const TStory* story = HeaderFooterOf(document, SectionPropsOf(document), section, footer, type);
  if (!story)
    throw std::runtime_error("no such header or footer");
  return *story;
}

// The document must hold a story of this kind, because the result of the lookup is dereferenced
// straight away.
const TStory& Notes(const TDocument& document, TStoryKind kind) {
  return *document.Others().Notes(kind);
}

// Appends text at the end of a story's first paragraph.
void AppendToFirstParagraph(const TStory& story, const std::string& text) {
  // The text goes in as a run of its own with empty formatting. That is why the checks on written
  // XML look for a separate w:r element after the original one. The story must begin with a
  // paragraph, not a table.
  story.First()->AsParagraph()->AppendRun(text, {});
}

// A parse failure marks the test as failed but does not stop it, so the checks after it still run
// on whatever was parsed. load_buffer copies the bytes, so passing a temporary string is fine.
pugi::xml_document Xml(const std::string& bytes) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_buffer(bytes.data(), bytes.size())) << bytes.substr(0, 300);
  return xml;
}

TEST(DocxStories, EveryStoryOfTheTemplateIsRead) {
  auto document = Read(DocxOfFolder(StoriesFolder()));
  const TDocument& doc = *document;
  EXPECT_EQ(SectionPropsOf(doc).size(), 2u);
  // The text box anchored in this header adds nothing to this string; its text is a story of its
  // own, read through ShapesIn further down.
  EXPECT_EQ(StoryText(HeaderFooter(doc, 0, false, THeaderFooterType::Primary)),
            "Header <#Company>\r\r");
  EXPECT_EQ(StoryText(HeaderFooter(doc, 0, false, THeaderFooterType::FirstPage)),
            "First page <#FirstPage>\r");
  EXPECT_EQ(StoryText(HeaderFooter(doc, 0, false, THeaderFooterType::EvenPages)), "Even pages\r");
  // The tail is a table of two rows with two cells: the tag and an empty cell, then NAME and QTY.
  // Each row closes with one more \x07 after its last cell, which gives the three in a row after
  // the tag.
  EXPECT_EQ(StoryText(HeaderFooter(doc, 0, true, THeaderFooterType::Primary)),
            "Invoice <#InvoiceNo> %IF <#Paid>%THENpaid%ELSEdue%ENDIF\r"
            "<#table:ITEMS>\x07\x07\x07NAME\x07QTY\x07\x07\r");
  EXPECT_EQ(StoryText(HeaderFooter(doc, 1, true, THeaderFooterType::Primary)),
            "Closing <#Closing>\r");
  // Section 2 names the first section's header part: one story for both.
  EXPECT_EQ(&HeaderFooter(doc, 1, false, THeaderFooterType::Primary),
            &HeaderFooter(doc, 0, false, THeaderFooterType::Primary));
  // Without references of its own, section 2 shows the first page and even headers of
  // section 1.
  EXPECT_EQ(&HeaderFooter(doc, 1, false, THeaderFooterType::EvenPages),
            &HeaderFooter(doc, 0, false, THeaderFooterType::EvenPages));
  // Three headers and two footers. The header part named by both sections counts once, and section
  // 2's inherited headers add no entries.
  EXPECT_EQ(doc.Others().HeaderFooters().size(), 5u);

  // The separator notes are no text of the story.
  EXPECT_EQ(StoryText(Notes(doc, TStoryKind::Footnotes)),
            "\x02 Note <#NoteTag> x%N1+\r\x02 Second y%N1+\r");
  EXPECT_EQ(EntryCount(Notes(doc, TStoryKind::Footnotes)), 2u);
  EXPECT_EQ(StoryText(Notes(doc, TStoryKind::Endnotes)), "\x02 Endnote <#EndTag>\r");
  EXPECT_EQ(StoryText(Notes(doc, TStoryKind::Comments)), "Comment <#CommentTag>\r");

  const std::vector<TShape*> headerShapes =
      ShapesIn(HeaderFooter(doc, 0, false, THeaderFooterType::Primary));
  ASSERT_EQ(headerShapes.size(), 1u);
  EXPECT_EQ(StoryText(headerShapes[0]->Story()), "Boxed <#HeaderBox>\r");

  // The body's shapes: a group of two text boxes and a text box holding another.
  ASSERT_EQ(doc.Shapes().size(), 2u);
  const TShape& group = *doc.Shapes()[0];
  EXPECT_TRUE(group.IsGroup());
  EXPECT_FALSE(group.HasText());
  ASSERT_EQ(group.Items().size(), 2u);
  EXPECT_EQ(StoryText(group.Items()[0]->Story()), "Group one <#G1>\r");
  EXPECT_EQ(StoryText(group.Items()[1]->Story()), "Group two <#G2>\r");
  // Sizes in the file are in EMU, 635 to a twip. The width of 2000000 loses an inset of 91440 on
  // both sides, leaving 1817120, and integer division gives 2861 twips.
  EXPECT_EQ(group.Items()[1]->TextWidthTwips(), (2000000 - 2 * 91440) / 635);
  EXPECT_TRUE(group.Items()[1]->Story().IsAttachedStory());
  const TShape& outer = *doc.Shapes()[1];
  EXPECT_EQ(StoryText(outer.Story()), "Outer <#Outer>\r\r");
  const std::vector<TShape*> inner = ShapesIn(outer.Story());
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(StoryText(inner[0]->Story()), "Inner <#Inner>\r");
  // A box nested in another box still has to lead back to the document that owns them both.
  EXPECT_EQ(inner[0]->Story().Document(), &doc);

  const TDocumentProperties& properties = doc.Others().Properties();
  ASSERT_EQ(properties.BuiltIn.size(), 4u);
  EXPECT_EQ(properties.BuiltIn[0].Value, "Report for <#Company>");
  EXPECT_EQ(properties.BuiltIn[2].Value, "<#CUST.NAME>");
  // A property without text keeps its place in the list, so it can be given a value later, as the
  // test of changed parts does with this same index.
  EXPECT_EQ(properties.BuiltIn[3].Value, "");
  ASSERT_EQ(properties.Custom.size(), 2u);
  EXPECT_EQ(properties.Custom[0].Value, "<#CUST.NAME> of <#Company>");
  // The second custom property holds a number. It is listed but marked as no text, and its typed
  // element must survive writing.
  EXPECT_FALSE(properties.Custom[1].IsText);
}

// Edits the second of two boxes in a VML group and checks that the change lands in that box's own
// content, not in its sibling's.
TEST(DocxStories, VmlGroupsHoldTextBoxesOfTheirOwn) {
  const std::string box =
      "<v:shape type=\"#_x0000_t202\" style=\"width:100;height:50\"><v:textbox>"
      "<w:txbxContent><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:txbxContent>"
      "</v:textbox></v:shape>";
  auto boxed = [&](const std::string& text) {
    // Works on a copy, so the placeholder in the shared pattern is still there for the second
    // call. The 2 is the length of the placeholder.
    std::string xml = box;
    return xml.replace(xml.find("%s"), 2, text);
  };
  auto document = Read(
      MakeDocx({{"word/document.xml",
                 DocumentXml("<w:p><w:r><w:pict><v:group coordsize=\"200,50\">" + boxed("left") +
                             boxed("right") + "</v:group></w:pict></w:r></w:p>")}}));
  ASSERT_EQ(document->Shapes().size(), 1u);
  const TShape& group = *document->Shapes()[0];
  ASSERT_EQ(group.Items().size(), 2u);
  AppendToFirstParagraph(group.Items()[1]->Story(), "!");
  const std::string xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  // The closing tags directly after the text prove that the left box gained no run.
  const size_t left = xml.find("<w:t>left</w:t></w:r></w:p></w:txbxContent>");
  const size_t right =
      xml.find("<w:t>right</w:t></w:r><w:r><w:t>!</w:t></w:r></w:p></w:txbxContent>");
  ASSERT_NE(left, std::string::npos) << xml;
  ASSERT_NE(right, std::string::npos) << xml;
  EXPECT_LT(left, right);
  // The document read here is a temporary that lives until the end of the whole expression, long
  // enough for StoryText to walk the story inside it.
  EXPECT_EQ(
      StoryText(Read(MakeDocx({{"word/document.xml", xml}}))->Shapes()[0]->Items()[1]->Story()),
      "right!\r");
}

// Edits one header and compares the packages part by part. Equal counts, plus a lookup by name
// that throws when a part is gone, show that no part was added, lost or renamed.
TEST(DocxStories, PartsNoEditReachedAreWrittenBackByteForByte) {
  const std::string original = DocxOfFolder(StoriesFolder());
  auto document = Read(original);
  AppendToFirstParagraph(HeaderFooter(*document, 0, false, THeaderFooterType::FirstPage), "!");
  const auto before = Parts(original);
  const auto after = Parts(WriteDocx(*document, "out.docx"));
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, data] : before) {
    // The body part is left out of the comparison, so this test makes no claim about its bytes.
    // The other exception is the part of the edited first page header.
    if (name != "word/document.xml" && name != "word/header2.xml") {
      EXPECT_EQ(after.at(name), data) << name;
    }
  }
  // Without this check the test would also pass if the edit were dropped on writing.
  EXPECT_NE(after.at("word/header2.xml"), before.at("word/header2.xml"));
}

// Edits five stories and two properties at once, then looks in the rewritten parts for content
// that the edits did not touch: namespace declarations, paragraph formatting, ids, authors and
// typed values.
TEST(DocxStories, ChangedPartsKeepWhatTheModelDoesNotHold) {
  auto document = Read(DocxOfFolder(StoriesFolder()));
  AppendToFirstParagraph(HeaderFooter(*document, 0, false, THeaderFooterType::EvenPages), " X");
  AppendToFirstParagraph(Notes(*document, TStoryKind::Footnotes), " F");
  AppendToFirstParagraph(Notes(*document, TStoryKind::Comments), " C");
  AppendToFirstParagraph(document->Shapes()[0]->Items()[1]->Story(), " G");
  AppendToFirstParagraph(ShapesIn(document->Shapes()[1]->Story())[0]->Story(), " I");
  TDocumentProperties& properties = document->Others().Properties();
  properties.BuiltIn[3].Value = "described";
  properties.Custom[0].Value = "ACME";
  const auto parts = Parts(WriteDocx(*document, "out.docx"));

  const std::string& header = parts.at("word/header3.xml");
  EXPECT_NE(header.find("xmlns:o=\"urn:schemas-microsoft-com:office:office\""), std::string::npos);
  EXPECT_NE(header.find("<w:pPr><w:jc w:val=\"right\"/></w:pPr>"), std::string::npos) << header;

  // Separators stay as they were; each note keeps its id and its reference mark.
  const pugi::xml_document footnotes = Xml(parts.at("word/footnotes.xml"));
  std::vector<std::string> ids;
  for (pugi::xml_node note : footnotes.document_element().children("w:footnote"))
    ids.push_back(note.attribute("w:id").value());
  // Ids 0 and 1 are the separators, 2 and 3 the two notes with text. The order in the part has to
  // stay the same too.
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "3"}));
  // The added run starts with a space, so it needs xml:space="preserve"; otherwise a reader may
  // drop that space.
  EXPECT_NE(parts.at("word/footnotes.xml")
                .find("<w:footnoteRef/></w:r><w:r><w:t xml:space="
                      "\"preserve\"> Note &lt;#NoteTag&gt; x%N1+</w:t>"
                      "</w:r><w:r><w:t xml:space=\"preserve\"> F</w:t>"),
            std::string::npos)
      << parts.at("word/footnotes.xml");
  const pugi::xml_document comments = Xml(parts.at("word/comments.xml"));
  EXPECT_STREQ(comments.document_element().child("w:comment").attribute("w:author").value(), "Ann");

  // Both forms of the group and of the nested text box carry the edits.
  const std::string& body = parts.at("word/document.xml");
  // The group's text stands twice in the body, so an edit of one shape in the model has to reach
  // both places. The untouched first item must also still be there twice, with no run added.
  EXPECT_EQ(CountOf(body, "Group two &lt;#G2&gt;</w:t></w:r><w:r><w:t xml:space=\"preserve\"> G"),
            2u);
  EXPECT_EQ(CountOf(body, "Group one &lt;#G1&gt;</w:t></w:r></w:p>"), 2u);
  EXPECT_EQ(CountOf(body, "Inner &lt;#Inner&gt;</w:t></w:r><w:r><w:t xml:space=\"preserve\"> I"),
            1u);

  const std::string& core = parts.at("docProps/core.xml");
  EXPECT_NE(core.find("<dc:description>described</dc:description>"), std::string::npos) << core;
  EXPECT_NE(core.find("<dc:creator>Ann</dc:creator>"), std::string::npos);
  const std::string& custom = parts.at("docProps/custom.xml");
  EXPECT_NE(custom.find("name=\"Client\"><vt:lpwstr>ACME</vt:lpwstr>"), std::string::npos);
  EXPECT_NE(custom.find("<vt:i4>2</vt:i4>"), std::string::npos);

  // Writes the same document a second time, so this also shows that the first write left the model
  // usable.
  auto back = Read(WriteDocx(*document, "out.docx"));
  EXPECT_EQ(StoryText(Notes(*back, TStoryKind::Footnotes)),
            "\x02 Note <#NoteTag> x%N1+ F\r\x02 Second y%N1+\r");
  EXPECT_EQ(StoryText(back->Shapes()[0]->Items()[1]->Story()), "Group two <#G2> G\r");
  EXPECT_EQ(back->Others().Properties().Custom[0].Value, "ACME");
}

TEST(DocxStories, RemovedNotesLeaveTheirParts) {
  auto document = Read(DocxOfFolder(StoriesFolder()));
  EXPECT_TRUE(document->RemoveNote(TStoryKind::Footnotes, "2"));
  // Removing a note twice, or naming an id that does not exist, returns false and does not throw.
  EXPECT_FALSE(document->RemoveNote(TStoryKind::Footnotes, "2"));
  EXPECT_FALSE(document->RemoveNote(TStoryKind::Endnotes, "9"));
  EXPECT_TRUE(document->RemoveNote(TStoryKind::Comments, "0"));
  EXPECT_EQ(StoryText(Notes(*document, TStoryKind::Footnotes)), "\x02 Second y%N1+\r");
  const auto parts = Parts(WriteDocx(*document, "out.docx"));
  const std::string& footnotes = parts.at("word/footnotes.xml");
  // The remaining note keeps id 3 and does not move up to 2, so the mark in the body that refers
  // to it stays valid.
  EXPECT_EQ(footnotes.find("w:id=\"2\""), std::string::npos) << footnotes;
  EXPECT_NE(footnotes.find("<w:footnote w:id=\"3\">"), std::string::npos);
  EXPECT_NE(footnotes.find("<w:footnote w:type=\"separator\" w:id=\"0\">"), std::string::npos);
  // The space after the name matters: without it the root element w:comments would be counted as
  // well.
  EXPECT_EQ(CountOf(parts.at("word/comments.xml"), "<w:comment "), 0u);
  // The commented range goes with its comment.
  EXPECT_EQ(parts.at("word/document.xml").find("commentRange"), std::string::npos);
}

TEST(DocxStories, NotesJoinedByADeletionStayWellFormed) {
  auto document = Read(DocxOfFolder(StoriesFolder()));
  TStory& footnotes = *document->Others().Notes(TStoryKind::Footnotes);
  // From inside the first note into the second: the two paragraphs join.
  DeleteSpan(AnchorWithin(footnotes, 7), AnchorWithin(footnotes, 29));
  EXPECT_EQ(StoryText(footnotes), "\x02 Note ond y%N1+\r");
  const pugi::xml_document xml = Xml(Parts(WriteDocx(*document, "out.docx"))["word/footnotes.xml"]);
  std::vector<std::string> ids;
  for (pugi::xml_node note : xml.document_element().children("w:footnote"))
    ids.push_back(note.attribute("w:id").value());
  // Although the model now shows one paragraph, both notes keep their elements in the part, so the
  // references to ids 2 and 3 still find a target.
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "3"}));
}

}  // namespace
}  // namespace merivo::wordproc
