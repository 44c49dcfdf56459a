#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/BlockMarks.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/RunProps.h>
#include <merivo/wordproc/docx/ShapeXml.h>
#include <merivo/wordproc/docx/XmlText.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Verify.h>
#include "DocxTestSupport.h"
#include "FolderDocx.h"

namespace merivo::wordproc {
namespace {

using namespace test;

// What a report run does with a template: its whole main story goes into a new document,
// which takes the template's package and page setup along.
std::unique_ptr<TDocument> CopyIntoNewDocument(const TDocument& source) {
  // The blocks are cloned, so the copy can be changed without touching the source. Inserting
  // before nullptr appends, which keeps their order.
  auto copy = std::make_unique<TDocument>();
  for (const auto& block : source.Main().Blocks()) {
    copy->Main().Insert(nullptr, block->Clone());
  }
  // The package brings the parts other than the main one, such as styles and headers. The section
  // properties are held apart from the blocks, so cloning the blocks would not bring them.
  copy->SetPackage(source.Package());
  copy->SetSectionPropsXml(source.SectionPropsXml());
  copy->Normalize();
  return copy;
}

// Parses the XML and counts the elements whose full name, prefix included, equals the given one,
// so w:b does not count w:br. A parse error is reported with the first 200 characters, and the
// count then covers what could be parsed.
size_t CountElements(const std::string& xml, const char* name) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(xml.data(), xml.size())) << xml.substr(0, 200);
  size_t count = 0;
  struct TCounter : pugi::xml_tree_walker {
    const char* Name;
    size_t* Count;
    bool for_each(pugi::xml_node& node) override {
      *Count += std::string(node.name()) == Name;
      // Returning false would end the walk at this node.
      return true;
    }
  } counter;
  counter.Name = name;
  counter.Count = &count;
  doc.traverse(counter);
  return count;
}

// Looks at the top-level blocks of the main story, not at tables inside cells. The table still
// belongs to the document, which must outlive the reference.
const TTable& FirstTable(const TDocument& document) {
  for (const auto& block : document.Main().Blocks()) {
    if (block->AsTable()) {
      return *block->AsTable();
    }
  }
  throw std::runtime_error("no table");
}

// The fixtures hold every kind of story, tables in tables, shapes in groups and character
// items: read, and read again once written, each is a sound document of the same text.
TEST(DocxRead, EveryFixtureReadsAndWritesBackSound) {
  for (const std::string& docx :
       {ReadWholeFile(Fixture("Template.docx")), ReadWholeFile(Fixture("Shapes.docx")),
        DocxOfFolder(StoriesFolder())}) {
    const auto document = Read(docx);
    EXPECT_EQ(Verify(*document), std::vector<std::string>{});
    const auto again = Read(WriteDocx(*document, "out.docx"));
    EXPECT_EQ(Verify(*again), std::vector<std::string>{});
    EXPECT_EQ(StoryTexts(*again), StoryTexts(*document));
  }
}

TEST(DocxRead, TemplateOfLibreOffice) {
  auto document = Read(ReadWholeFile(Fixture("Template.docx")));
  // The first paragraph end is at index 15, so a search from 21 finds the second one and the first
  // two paragraphs are compared whole.
  const std::string text = StoryText(document->Main());
  EXPECT_EQ(text.substr(0, text.find("\r", 21) + 1),
            "Report <#Title>\rDear <#Customer.Name>, see our site and the marked text.\r");
  // A tab reads as \t and a line break as \v, which does not end the paragraph.
  EXPECT_NE(text.find("\rTabs:\tone\ttwo\vafter a break.\r"), std::string::npos);
  // The five \x07 after in2 are, in order, the end of that cell, of the nested row, of the middle
  // cell, of the empty third cell and of the outer row.
  EXPECT_NE(text.find("\rMerged header\x07Tall\x07\x07<#Items.Name>\x07<#Items.Price>\r"
                      "in1\x07in2\x07\x07\x07\x07\x07"),
            std::string::npos);
  // The note's and the comment's references and the field's start and end are characters.
  EXPECT_NE(text.find("\rControl: <#Control> with a note\x02 and a comment\x05.\r"),
            std::string::npos);
  // The literal is split because a hex escape takes in the digits that follow it: \x13 joined to
  // 12 would be read as one number. The field's instruction is not part of the text.
  EXPECT_NE(text.find("\rDate field: \x13"
                      "12/22/26\x15\r"),
            std::string::npos);

  // The text box is the only shape; the inline picture is not one.
  ASSERT_EQ(document->Shapes().size(), 1u);
  const TShape& box = *document->Shapes()[0];
  EXPECT_TRUE(box.HasText());
  EXPECT_EQ(StoryText(box.Story()), "In the box: <#BoxTag>\r");
  // The width is held in the file in EMU, 635 to a twip, which gives 3401 twips.
  EXPECT_EQ(box.TextWidthTwips(), 2159635 / 635);

  const TTable& table = FirstTable(*document);
  ASSERT_EQ(table.Rows().size(), 2u);
  const TRow& first = *table.FirstRow();
  const TRow& second = *table.LastRow();
  // A merge is a column span and a vertical state. The header covers two grid columns, and Tall
  // starts a vertical merge that the last cell below continues, so two cells fill the three
  // columns of the first row.
  EXPECT_EQ(first.FirstCell()->Merge(), (TCellMerge{2, TVMerge::None}));
  EXPECT_EQ(first.LastCell()->Merge(), (TCellMerge{1, TVMerge::Restart}));
  EXPECT_EQ(second.LastCell()->Merge(), (TCellMerge{1, TVMerge::Continue}));
  EXPECT_EQ(table.GridTwips(), (std::vector<int64_t>{3023, 2016, 4032}));
  const TCell& middle = *second.FirstCell()->Next();
  EXPECT_TRUE(middle.First()->Next()->AsTable());  // the nested table

  EXPECT_NE(document->SectionPropsXml().find("w:headerReference"), std::string::npos);
  // The page width less a margin of 1134 on either side: 9638 twips.
  EXPECT_EQ(document->TextWidthTwips(), 11906 - 2 * 1134);
}

TEST(DocxRead, TextBoxesAndAFloatingPictureAreTheShapes) {
  auto document = Read(ReadWholeFile(Fixture("Shapes.docx")));
  // The main story comes first and the shapes follow in their order. The picture has no text but
  // still gives a bare \r, so shape 2 is entry 3 here.
  EXPECT_EQ(
      StoryTexts(*document),
      (std::vector<std::string>{"First paragraph.\rFloating picture: here.\rcell \x07other\x07\x07"
                                "End.\r",
                                "Box one <#A>\rsecond line\r", "\r", "Box two <#B>\r"}));
  ASSERT_EQ(document->Shapes().size(), 3u);
  EXPECT_TRUE(document->Shapes()[0]->HasText());
  EXPECT_FALSE(document->Shapes()[1]->HasText());
  EXPECT_TRUE(document->Shapes()[2]->HasText());

  // An edit of the box in the table reaches both of its forms.
  TParagraph& line = *document->Shapes()[2]->Story().First()->AsParagraph();
  // The added text begins with a space, so the writer has to mark it xml:space="preserve" or a
  // reader may drop the space.
  line.AppendRun(" changed", {true, ""});
  const std::string saved = WriteDocx(*document, "out.docx");
  const std::string xml = Parts(saved)["word/document.xml"];
  size_t first = xml.find("<w:t xml:space=\"preserve\"> changed</w:t>");
  ASSERT_NE(first, std::string::npos);
  // The search goes on one character after the first hit, so this finds the copy in the other
  // form.
  EXPECT_NE(xml.find("<w:t xml:space=\"preserve\"> changed</w:t>", first + 1), std::string::npos);
  // Two forms in the file are still one box when read, so the new text appears once.
  EXPECT_EQ(StoryTexts(*Read(saved))[3], "Box two <#B> changed\r");
  EXPECT_EQ(CountElements(xml, "wp:anchor"), 3u);
}

TEST(DocxWrite, RoundTripKeepsTextStructureAndEveryOtherPart) {
  const std::string original = ReadWholeFile(Fixture("Template.docx"));
  auto document = Read(original);
  const std::string saved = WriteDocx(*CopyIntoNewDocument(*document), "out.docx");
  auto back = Read(saved);
  EXPECT_EQ(StoryTexts(*back), StoryTexts(*document));

  std::map<std::string, std::string> before = Parts(original);
  std::map<std::string, std::string> after = Parts(saved);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, data] : before) {
    // Checked before the part is used, because operator[] would quietly add an empty one for a
    // missing name.
    ASSERT_TRUE(after.count(name)) << name;
    if (name != "word/document.xml") {
      EXPECT_EQ(after[name], data) << name;
    }
  }
  // Equal texts would not reveal a lost bookmark, border or picture, so the elements are counted
  // on both sides as well.
  for (const char* element : {"w:p",
                              "w:tbl",
                              "w:tr",
                              "w:tc",
                              "w:gridSpan",
                              "w:vMerge",
                              "w:tblGrid",
                              "w:hyperlink",
                              "w:bookmarkStart",
                              "w:bookmarkEnd",
                              "w:fldChar",
                              "w:instrText",
                              "w:drawing",
                              "w:txbxContent",
                              "v:textbox",
                              "mc:AlternateContent",
                              "a:blip",
                              "w:sdt",
                              "w:sdtPr",
                              "w:footnoteReference",
                              "w:commentReference",
                              "w:tab",
                              "w:br",
                              "w:numPr",
                              "w:sectPr",
                              "w:headerReference",
                              "w:footerReference",
                              "w:b",
                              "w:i",
                              "w:pStyle",
                              "w:tcBorders"}) {
    EXPECT_EQ(CountElements(after["word/document.xml"], element),
              CountElements(before["word/document.xml"], element))
        << element;
  }
}

TEST(DocxWrite, EditsOfATextBoxReachBothForms) {
  auto document = Read(ReadWholeFile(Fixture("Template.docx")));
  TShape& box = *document->Shapes()[0];
  box.Story().First()->AsParagraph()->AppendRun(" EDITED", {});
  const std::string xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  // The new run must follow the old text inside the box.
  size_t first =
      xml.find("In the box: &lt;#BoxTag&gt;</w:t></w:r><w:r><w:t xml:space=\"preserve\"> EDITED");
  ASSERT_NE(first, std::string::npos);
  // The string found first is 77 characters long, so starting 100 further on cannot hit the same
  // place again.
  EXPECT_NE(xml.find("EDITED", first + 100), std::string::npos);
  EXPECT_EQ(CountElements(xml, "w:txbxContent"), 2u);
}

TEST(DocxRead, VmlTextBoxBlockControlsAndMarksBetweenBlocks) {
  // Covers what can stand between blocks: a bookmark around a table, a content control around a
  // paragraph, and an old VML text box whose size is given in a style attribute.
  const std::string body =
      "<w:bookmarkStart w:id=\"1\" w:name=\"Before\"/>"
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:bookmarkEnd w:id=\"1\"/>"
      "<w:sdt><w:sdtPr><w:alias w:val=\"Block\"/></w:sdtPr><w:sdtContent>"
      "<w:p><w:r><w:t>in control</w:t></w:r></w:p></w:sdtContent></w:sdt>"
      "<w:p><w:r><w:pict><v:shape style=\"position:absolute;width:100pt;height:50pt\">"
      "<v:textbox><w:txbxContent><w:p><w:r><w:t>old box</w:t></w:r></w:p></w:txbxContent>"
      "</v:textbox></v:shape></w:pict></w:r><w:r><w:t xml:space=\"preserve\"> "
      "after</w:t></w:r></w:p>"
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  auto document = Read(MakeDocx({{"word/document.xml", DocumentXml(body)}}));
  // The box leaves no character in the main story: its paragraph reads as the text behind it, and
  // the box has a story of its own.
  EXPECT_EQ(StoryTexts(*document),
            (std::vector<std::string>{"cell\x07\x07in control\r after\r", "old box\r"}));
  // 100pt are 2000 twips, of which 288 are not available to the text.
  EXPECT_EQ(document->Shapes()[0]->TextWidthTwips(), 2000 - 288);

  const std::string xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  // The bookmark that stood before the table now starts in its first cell.
  EXPECT_NE(xml.find("<w:tc><w:p><w:bookmarkStart w:id=\"1\" w:name=\"Before\"/>"),
            std::string::npos)
      << xml;
  // The end of the bookmark stood between two blocks. It moves into the next paragraph, which is
  // inside the control, and must not be written twice.
  EXPECT_EQ(CountElements(xml, "w:bookmarkEnd"), 1u);
  EXPECT_NE(xml.find("<v:textbox><w:txbxContent><w:p><w:r><w:t>old box</w:t>"), std::string::npos);
  // The block-level content control encloses its paragraph again.
  EXPECT_NE(xml.find("</w:tbl><w:sdt><w:sdtPr><w:alias w:val=\"Block\"/></w:sdtPr><w:sdtContent>"
                     "<w:p><w:bookmarkEnd w:id=\"1\"/><w:r><w:t>in control</w:t></w:r></w:p>"
                     "</w:sdtContent></w:sdt><w:p>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), std::string::npos);
  // Reading the output again shows that moving the marks did not change the text.
  EXPECT_EQ(StoryTexts(*Read(MakeDocx({{"word/document.xml", xml}}))), StoryTexts(*document));
}

TEST(DocxWrite, DrawingsMadeWithoutARunGetOne) {
  TDocument document;
  TParagraph& paragraph = document.Main().AppendParagraph();
  // The marker shows where in the shape's markup the paragraphs of its story are to be written.
  TShape& box = paragraph.AppendShape(
      "<w:pict><v:shape style=\"width:216pt\"><v:textbox><w:txbxContent>" +
          std::string(kStoryMarker) + "</w:txbxContent></v:textbox></v:shape></w:pict>",
      true);
  box.Story().AppendParagraph().AppendRun("boxed", {});
  // Neither drawing comes with a w:r around it, and WordprocessingML does not allow one directly
  // in a paragraph, so the writer has to supply the runs.
  paragraph.AppendObject("<w:drawing><wp:inline/></w:drawing>");
  document.Normalize();
  const std::string xml = Parts(WriteDocx(document, "out.docx"))["word/document.xml"];
  EXPECT_NE(xml.find("<w:p><w:r><w:pict>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</w:pict></w:r><w:r><w:drawing><wp:inline/></w:drawing></w:r></w:p>"),
            std::string::npos)
      << xml;
  auto back = Read(MakeDocx({{"word/document.xml", xml}}));
  // Neither the box nor the inline drawing adds a character to the main story, and the inline one
  // does not count as a shape.
  EXPECT_EQ(StoryTexts(*back), (std::vector<std::string>{"\r", "boxed\r"}));
}

TEST(DocxWrite, NamespacesDeclaredBelowTheRootStayDeclared) {
  // The prefix is declared on the paragraph but used in run properties, which are kept as text. If
  // the declaration were lost with the paragraph's tag, the output would not be namespace-correct.
  const std::string body =
      "<w:p xmlns:x=\"urn:x\"><w:r><w:rPr><x:glow/></w:rPr><w:t>t</w:t></w:r></w:p>";
  auto document = Read(MakeDocx({{"word/document.xml", DocumentXml(body)}}));
  const std::string xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  const size_t root = xml.find("<w:document ");
  // The declaration has to stand between the root's tag and the body. If it is missing, find gives
  // npos, the largest value, and the comparison fails.
  EXPECT_LT(xml.find("xmlns:x=\"urn:x\"", root), xml.find("<w:body"));
  EXPECT_NE(xml.find("<w:rPr><x:glow/></w:rPr>"), std::string::npos) << xml;
}

TEST(DocxWrite, MarksWhoseCounterpartWasDeletedStayWellFormed) {
  TDocument document;
  TParagraph& opened = document.Main().AppendParagraph();
  // This link has no end in its paragraph, so the writer closes it there, before </w:p>.
  opened.AppendMark("<w:hyperlink r:id=\"rId9\">");
  opened.AppendRun("link", {});
  // The prefix puts the mark in front of the paragraph instead of inside it. The control has no
  // end, so it encloses the blocks up to the end of the body.
  opened.AppendMark(std::string(kBlockBefore) + "<w:sdt><w:sdtContent>");
  TParagraph& closed = document.Main().AppendParagraph();
  closed.AppendRun("text", {});
  // An end tag without a start is left out. The bookmark end below is an empty element, well
  // formed without its partner, and is kept.
  closed.AppendMark("</w:hyperlink>");
  closed.AppendMark("<w:bookmarkEnd w:id=\"3\"/>");
  // This closes an element that is not open, so it is dropped as well and the control is closed
  // instead.
  closed.AppendMark(std::string(kBlockAfter) + "</w:customXml>");
  const std::string xml = Parts(WriteDocx(document, "out.docx"))["word/document.xml"];
  EXPECT_NE(xml.find("<w:body><w:sdt><w:sdtContent><w:p>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("</w:p></w:sdtContent></w:sdt></w:body>"), std::string::npos) << xml;
  // The prefixes that tell where a mark belongs are for the writer and must not reach the file.
  EXPECT_EQ(xml.find("merivo"), std::string::npos) << xml;
  EXPECT_NE(
      xml.find("<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>"),
      std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<w:p><w:r><w:t>text</w:t></w:r><w:bookmarkEnd w:id=\"3\"/></w:p>"),
            std::string::npos)
      << xml;
}

// The body's content is written in the body whatever the text around it holds.
TEST(DocxWrite, BodyStaysInItsPlaceWhateverFollowsIt) {
  std::string part = DocumentXml("<w:p><w:r><w:t>text</w:t></w:r></w:p>");
  // The CDATA text looks like comments that could stand for the body's place, once plain and once
  // numbered. A writer that took it for such a place would put the paragraphs here.
  const std::string after = "<w:x><![CDATA[<!--merivo:body--> <!--merivo:body1-->]]></w:x>";
  // Goes after </w:body>, just before the end of the root.
  part.insert(part.rfind("</w:document>"), after);
  auto document = Read(MakeDocx({{"word/document.xml", part}}));
  const std::string xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  EXPECT_NE(xml.find("<w:body><w:p><w:r><w:t>text</w:t></w:r></w:p></w:body>" + after),
            std::string::npos)
      << xml;
}

// What a CDATA section holds is no tag, however much it looks like one.
TEST(DocxWrite, MarksHoldingCdataStayAsTheyAre) {
  // The deletion is carried as one piece of markup. Its CDATA holds an end tag, a start tag and a
  // single quote; a scan for tags that did not skip the section would see a paragraph end here.
  const std::string deleted =
      "<w:del w:id=\"1\"><w:r><w:delText><![CDATA[</w:p> \"<w:r>]]></w:delText></w:r></w:del>";
  const std::string paragraph = "<w:p>" + deleted + "<w:r><w:t>after</w:t></w:r></w:p>";
  auto document = Read(MakeDocx({{"word/document.xml", DocumentXml(paragraph)}}));
  const std::string written = WriteDocx(*document, "out.docx");
  EXPECT_NE(Parts(written)["word/document.xml"].find("<w:body>" + paragraph + "</w:body>"),
            std::string::npos)
      << Parts(written)["word/document.xml"];
  // Deleted text stays in the file but is not part of the story.
  EXPECT_EQ(StoryText(Read(written)->Main()), "after\r");
}

// Content controls around rows and cells, a table grid without widths and a body
// without section properties come out as they went in, also after rows went.
TEST(DocxWrite, StructureTheReportDoesNotTouchComesOutAsItWentIn) {
  // The outer control encloses both rows, and the inner one encloses the cell of the second row.
  const std::string rows =
      "<w:sdt><w:sdtPr><w:alias w:val=\"Rows\"/></w:sdtPr><w:sdtContent>"
      "<w:tr><w:tc><w:p><w:r><w:t>one</w:t></w:r></w:p></w:tc></w:tr>"
      "<w:tr><w:sdt><w:sdtPr><w:alias w:val=\"Cells\"/></w:sdtPr><w:sdtContent>"
      "<w:tc><w:p><w:r><w:t>two</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt></w:tr>"
      "</w:sdtContent></w:sdt>";
  // The empty paragraph is spelled with two tags because the writer does so; <w:p/> would come
  // back changed and fail the exact comparison below.
  const std::string body = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tblGrid/>" +
                           rows + "</w:tbl><w:p></w:p>";
  auto document = Read(MakeDocx({{"word/document.xml", DocumentXml(body)}}));
  EXPECT_EQ(StoryText(document->Main()), "one\x07\x07two\x07\x07\r");
  std::string xml =
      Parts(WriteDocx(*CopyIntoNewDocument(*document), "out.docx"))["word/document.xml"];
  EXPECT_NE(xml.find("<w:body>" + body + "</w:body>"), std::string::npos) << xml;

  // The row that begins the outer control goes: the control goes with its start, and the
  // inner one stays whole.
  TTable& table = const_cast<TTable&>(FirstTable(*document));
  table.RemoveRow(*table.FirstRow());
  xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  // The second row now follows the grid directly: no start of the outer control is left, and its
  // end has gone too, or the XML would be malformed.
  EXPECT_NE(xml.find("<w:tblGrid/><w:tr><w:sdt><w:sdtPr><w:alias w:val=\"Cells\"/>"
                     "</w:sdtPr><w:sdtContent><w:tc><w:p><w:r><w:t>two</w:t></w:r></w:p></w:tc>"
                     "</w:sdtContent></w:sdt></w:tr></w:tbl>"),
            std::string::npos)
      << xml;
  // A body that had no section properties is not given any.
  EXPECT_EQ(CountElements(xml, "w:sectPr"), 0u);
}

// Written XML keeps only what XML allows, wherever in the text the fault stands (the
// filter looks at 32 or eight plain bytes at a time).
TEST(DocxWrite, CharactersXmlCannotHoldAreDroppedOrReplacedAnywhere) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x01", ""},
      {"&#1;", ""},
      {"&#x1F;", ""},
      {"&#xFFFF;", fffd},
      {"\xff", fffd},
      {"\xEF\xBF\xBE", fffd + fffd + fffd},
      {"\t\r\n", "\t\r\n"},
      {"&amp;&#65;", "&amp;&#65;"},
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    for (size_t before = 0; before < 40; ++before) {
      std::string xml = std::string(before, 'a') + c.in + "<w:t>tail text</w:t>";
      KeepXmlChars(xml);
      EXPECT_EQ(xml, std::string(before, 'a') + c.out + "<w:t>tail text</w:t>") << before;
    }
  }
}

TEST(DocxWrite, NewDocumentIsAMinimalPackage) {
  TDocument document;
  TParagraph& paragraph = document.Main().AppendParagraph();
  // The text mixes a control character, a byte that is not UTF-8 and characters that need
  // escaping. Quotes may stand as they are in element text.
  paragraph.AppendRun("Bad \x01 bytes \xff and <tags> & \"quotes\"", {});
  TTable& table = document.Main().AppendTable();
  TRow& row = table.AppendRow();
  row.AppendCell().AppendParagraph().AppendRun("a", {true, ""});
  row.AppendCell().AppendParagraph().AppendRun("b", {});
  document.Normalize();
  std::map<std::string, std::string> parts = Parts(WriteDocx(document, "new.docx"));
  // The document was not read from a file, so there is no package to take along and the writer has
  // to supply these parts itself.
  for (const char* name :
       {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
        "word/styles.xml", "word/settings.xml"}) {
    EXPECT_TRUE(parts.count(name)) << name;
  }
  const std::string& xml = parts["word/document.xml"];
  EXPECT_NE(xml.find("Bad  bytes \xEF\xBF\xBD and &lt;tags&gt; &amp; \"quotes\""),
            std::string::npos);
  // No widths were set, so the two columns get equal shares, 4536 twips each of 9072.
  EXPECT_NE(xml.find("<w:tblGrid><w:gridCol w:w=\"4536\"/><w:gridCol w:w=\"4536\"/></w:tblGrid>"),
            std::string::npos);
  // The flag true in the run's properties comes out as bold for both Latin and complex scripts.
  EXPECT_NE(xml.find("<w:r><w:rPr><w:b/><w:bCs/></w:rPr><w:t>a</w:t></w:r>"), std::string::npos);
  auto back = Read(MakeDocx(parts));
  // The literal is split after \x07 because b is a hex digit and would become part of the escape.
  // The last \r belongs to a paragraph after the table that the test did not append.
  EXPECT_EQ(StoryText(back->Main()),
            "Bad  bytes \xEF\xBF\xBD and <tags> & \"quotes\"\ra\x07"
            "b\x07\x07\r");
}

TEST(DocxWrite, CellMergeAndWidthReplaceThoseOfTheFile) {
  // The first cell has properties the model knows, the width and the vertical merge, among others
  // it does not. It also has a tracked change that holds a vertical merge of its own.
  const std::string body =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr>"
      "<w:tc><w:tcPr><w:cnfStyle w:val=\"1\"/><w:tcW w:w=\"1000\" w:type=\"dxa\"/>"
      "<w:vMerge w:val=\"restart\"/><w:shd w:fill=\"FF0000\"/><w:tcPrChange w:id=\"1\">"
      "<w:tcPr><w:vMerge/></w:tcPr></w:tcPrChange></w:tcPr><w:p/></w:tc>"
      "<w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>";
  auto document = Read(MakeDocx({{"word/document.xml", DocumentXml(body)}}));
  TRow& row = *FirstTable(*document).FirstRow();
  // No vertical merge any more, so w:vMerge has to go. The span of 2 is new and is written after
  // the width, where the schema wants it.
  row.FirstCell()->SetMerge({2, TVMerge::None});
  row.FirstCell()->SetWidthTwips(2000);
  row.LastCell()->SetMerge({1, TVMerge::Continue});
  const std::string xml = Parts(WriteDocx(*document, "out.docx"))["word/document.xml"];
  // The unknown properties keep their places, and the w:vMerge inside the tracked change stays,
  // because it describes the cell as it was before.
  EXPECT_NE(xml.find("<w:tc><w:tcPr><w:cnfStyle w:val=\"1\"/><w:tcW w:w=\"2000\" w:type=\"dxa\"/>"
                     "<w:gridSpan w:val=\"2\"/><w:shd w:fill=\"FF0000\"/><w:tcPrChange w:id=\"1\">"
                     "<w:tcPr><w:vMerge/></w:tcPr></w:tcPrChange></w:tcPr>"),
            std::string::npos)
      << xml;
  // A cell without properties gets them when a merge is set. A continued merge is written without
  // a value, and a span of 1 is not written.
  EXPECT_NE(xml.find("<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p></w:p></w:tc>"), std::string::npos)
      << xml;
}

TEST(RunProps, BoldIsSetAndRemovedInPlace) {
  // Bold goes after w:rStyle and before w:i, in schema order, and a w:b switched off by its value
  // is replaced. Where the run already is as asked, the text stays: <w:b/> gets no w:bCs added,
  // and a lone <w:bCs/> is not removed.
  struct {
    std::string xml;
    bool bold;
    std::string expected;
  } cases[] = {
      {"", false, ""},
      {"", true, "<w:rPr><w:b/><w:bCs/></w:rPr>"},
      {"<w:rPr><w:rStyle w:val=\"X\"/><w:i/></w:rPr>", true,
       "<w:rPr><w:rStyle w:val=\"X\"/><w:b/><w:bCs/><w:i/></w:rPr>"},
      {"<w:rPr><w:b/><w:bCs/><w:i/></w:rPr>", false, "<w:rPr><w:i/></w:rPr>"},
      {"<w:rPr><w:b w:val=\"false\"/></w:rPr>", true, "<w:rPr><w:b/><w:bCs/></w:rPr>"},
      {"<w:rPr><w:b/></w:rPr>", true, "<w:rPr><w:b/></w:rPr>"},
      {"<w:rPr><w:bCs/></w:rPr>", false, "<w:rPr><w:bCs/></w:rPr>"},
  };
  // The function works on the markup as a string, so the results are compared exactly.
  for (const auto& c : cases) {
    EXPECT_EQ(RunPropsWithBold(c.xml, c.bold), c.expected) << c.xml << " " << c.bold;
  }
}

TEST(DocxWrite, WidthsAndSpansBeyondAnyPageAreHeldInRange) {
  TDocument document;
  // Two columns of the largest 64-bit value would overflow when added up. The second table has no
  // grid and asks for a span of two thousand million columns, which must not become as many
  // w:gridCol elements.
  ReadDocx(MakeDocx({{"word/document.xml",
                      DocumentXml("<w:tbl><w:tblGrid><w:gridCol w:w=\"9223372036854775807\"/>"
                                  "<w:gridCol w:w=\"9223372036854775807\"/></w:tblGrid><w:tr>"
                                  "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p/></w:tc>"
                                  "</w:tr></w:tbl><w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan "
                                  "w:val=\"2000000000\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>"
                                  "<w:p/>")}}),
           "in.docx", document);
  const std::string xml = Parts(WriteDocx(document, "out.docx"))["word/document.xml"];
  // Each width is held at 2147483648, so even the sum of many columns fits in 64 bits.
  EXPECT_NE(xml.find("<w:gridCol w:w=\"2147483648\"/><w:gridCol w:w=\"2147483648\"/>"),
            std::string::npos)
      << xml.substr(0, 2000);
  size_t columns = 0;
  for (size_t at = xml.find("<w:gridCol"); at != std::string::npos;
       at = xml.find("<w:gridCol", at + 1)) {
    ++columns;
  }
  // Two columns come from the first table and at most 1000 from the second.
  EXPECT_LE(columns, 2u + 1000u);
}

TEST(DocxRead, BadInputNamesTheFileAndTheFault) {
  const std::string good = DocumentXml("<w:p/>");
  // The cases run from the outside in: no bytes, no zip, a missing or malformed main part, a wrong
  // root or namespace, and a package cut off at 300 bytes. The last two nest links inside a
  // paragraph and tables inside cells, which must end in an error and not in an exhausted stack.
  struct {
    std::string bytes;
    std::string fault;
  } cases[] = {
      {"", "empty"},
      {"{\\rtf1 not a zip}", "not a zip"},
      {MakeDocx({{"word/styles.xml", "<w:styles/>"}}), "no word/document.xml"},
      {MakeDocx({{"word/document.xml", "<w:document><w:body>"}}),
       "malformed XML in word/document.xml"},
      {MakeDocx({{"word/document.xml", "<!DOCTYPE x [<!ENTITY e \"boom\">]>" + good}}), "DOCTYPE"},
      {MakeDocx({{"word/document.xml", "<html/>"}}), "not a WordprocessingML document"},
      {MakeDocx({{"word/document.xml",
                  "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\">"
                  "<w:body/></w:document>"}}),
       "Strict Open XML"},
      {MakeDocx({{"word/document.xml", good}}).substr(0, 300), "truncated"},
      {MakeDocx({{"word/document.xml", good}, {"_rels/.rels", "<Relationships"}}), "_rels/.rels"},
      {MakeDocx({{"word/document.xml",
                  DocumentXml("<w:p>" + Repeat("<w:hyperlink w:history=\"#\">", 100000) +
                              Repeat("</w:hyperlink>", 100000) + "</w:p>")}}),
       "nested too deeply"},
      {MakeDocx(
           {{"word/document.xml", DocumentXml(Repeat("<w:tbl><w:tr><w:tc w:id=\"#\">", 5000) +
                                              "<w:p/>" + Repeat("</w:tc></w:tr></w:tbl>", 5000))}}),
       "nested too deeply"},
  };
  for (const auto& c : cases) {
    TDocument document;
    // The bytes come from memory and the path is just a name for the message, so no such file has
    // to exist. Each failure must give both the name and the fault.
    std::string message = FailureOf([&] { ReadDocx(c.bytes, "/data/bad.docx", document); });
    EXPECT_NE(message.find("/data/bad.docx"), std::string::npos) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace merivo::wordproc
