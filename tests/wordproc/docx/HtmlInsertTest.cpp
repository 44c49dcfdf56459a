#include <gtest/gtest.h>

#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/Office.h>
#include "DocxTestSupport.h"
#include "support/TestImages.h"

namespace merivo::wordproc {
namespace {

using namespace test;
using merivo::test::WriteBytes;

constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A template whose numbering holds a list already and whose style of the second heading
// has a name of its own language's id, with places for content in a paragraph of its own,
// in running text and in a cell.
std::string HtmlTemplate() {
  const std::string body =
      "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"30\"/></w:rPr>"
      "<w:t>[a]</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">x [b] y</w:t></w:r></w:p>"
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>[c]"
      "</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
  return MakeDocx({
      {"word/document.xml", DocumentXml(body)},
      {"word/_rels/document.xml.rels",
       std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\"><Relationship Id=\"rId1\" Type=\"") +
           kRelationships + "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           kRelationships + "numbering\" Target=\"numbering.xml\"/></Relationships>"},
      {"word/styles.xml", std::string("<w:styles xmlns:w=\"") + kWordNs +
                              "\"><w:style w:type=\"paragraph\" w:styleId=\"berschrift2\">"
                              "<w:name w:val=\"heading 2\"/></w:style></w:styles>"},
      {"word/numbering.xml", std::string("<w:numbering xmlns:w=\"") + kWordNs +
                                 "\"><w:abstractNum w:abstractNumId=\"7\"/><w:num w:numId=\"4\">"
                                 "<w:abstractNumId w:val=\"7\"/></w:num></w:numbering>"},
  });
}

class HtmlInsert : public ::testing::Test {
 protected:
  void SetUp() override {
    FWord = OleVariant(CreateWordApplication(std::make_shared<TDocxFiles>()));
    WriteBytes(Path("template.docx"), HtmlTemplate());
    FDoc = FWord.Get("Documents")
               .Call("Open", {OleVariant::ByRef(Path("template.docx")), false, false, false});
  }
  void TearDown() override { FWord.Call("Quit", {0, 0, 0}); }

  std::string Path(const std::string& name) const { return FFolder.Path() + "/" + name; }
  OleVariant Selection() const { return FWord.Get("Selection"); }

  // Puts the HTML in place of the text, found from the story's start.
  void Insert(const std::string& text, const std::string& html) const {
    FDoc.Get("Content").Call("Select");
    ASSERT_TRUE(
        Selection()
            .Get("Find")
            .Call("Execute", {text, false, false, false, false, false, true, 0, false, "", 0})
            .AsBoolean())
        << text;
    WriteBytes(Path("value.html"), html);
    Selection().Call("InsertFile", {Path("value.html"), "", false, false, false});
  }
  std::map<std::string, std::string> Saved() const {
    FDoc.Call("SaveAs", {OleVariant::ByRef(Path("saved.docx")), 0});
    return Parts(ReadWholeFile(Path("saved.docx")));
  }

  TTempFolder FFolder;
  OleVariant FWord;
  OleVariant FDoc;
};

TEST_F(HtmlInsert, BlocksTakeTheParagraphOfTheirPlaceAndInlineTextStaysInIt) {
  Insert("[a]",
         "<h2>Title</h2><ol><li>first<ul><li>inner</li></ul></li><li>second</li></ol>"
         "<table><thead><tr><th>H</th><th>I</th></tr></thead><tr><td>1</td></tr></table>");
  Insert("[b]", "  <i>it</i>\n and   <u>u</u> <s>s</s> x<sup>2</sup> H<sub>2</sub>O<br>  next ");
  Insert("[c]", "<p>one</p><p>two</p>");
  // The insertion point follows what was put in.
  Selection().Call("TypeText", {"!"});
  EXPECT_EQ(FDoc.Get("Content").Get("Text").AsString(),
            "Title\rfirst\rinner\rsecond\rH\aI\a\a1\a\a\a\r"
            "x it and u s x2 H2O\vnext y\r"
            "one\rtwo!\a\a\r");

  auto parts = Saved();
  const std::string& main = parts["word/document.xml"];
  // The template's own style of the second heading, and a new list after its own.
  EXPECT_NE(main.find("<w:pPr><w:pStyle w:val=\"berschrift2\"/>"), std::string::npos) << main;
  for (const char* item : {"<w:ilvl w:val=\"0\"/><w:numId w:val=\"5\"/>",
                           "<w:ilvl w:val=\"1\"/><w:numId w:val=\"5\"/>"})
    EXPECT_NE(main.find(item), std::string::npos) << item;
  const std::string& numbering = parts["word/numbering.xml"];
  EXPECT_NE(numbering.find("<w:abstractNum w:abstractNumId=\"7\"/><w:abstractNum "
                           "w:abstractNumId=\"8\">"),
            std::string::npos)
      << numbering;
  EXPECT_NE(numbering.find("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
                           "w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"),
            std::string::npos);
  EXPECT_NE(
      numbering.find("<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"),
      std::string::npos);
  EXPECT_NE(numbering.find("<w:num w:numId=\"4\"><w:abstractNumId w:val=\"7\"/></w:num><w:num "
                           "w:numId=\"5\"><w:abstractNumId w:val=\"8\"/></w:num>"),
            std::string::npos);
  EXPECT_EQ(parts["word/styles.xml"].find("Heading2"), std::string::npos);
  // The place's size stays on every run; what the HTML marks comes in schema order.
  for (const char* run :
       {"<w:rPr><w:b/><w:bCs/><w:sz w:val=\"30\"/></w:rPr><w:t>H</w:t>",
        "<w:rPr><w:i/></w:rPr><w:t>it</w:t>", "<w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>u</w:t>",
        "<w:rPr><w:strike/></w:rPr><w:t>s</w:t>",
        "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:t>2</w:t>",
        "<w:rPr><w:vertAlign w:val=\"subscript\"/></w:rPr><w:t>2</w:t>",
        "<w:t>O</w:t><w:br/><w:t>next</w:t>"})
    EXPECT_NE(main.find(run), std::string::npos) << run;
  // The heading, the list and the table's cells take no centring from their place; only
  // the paragraph of the place stays centred, after the table, which a paragraph follows.
  EXPECT_EQ(CountOf(main, "<w:jc w:val=\"center\"/>"), 1u);
  EXPECT_NE(main.find("</w:tbl><w:p><w:pPr><w:jc w:val=\"center\"/>"), std::string::npos);
}

TEST_F(HtmlInsert, OnlyHtmlFilesCanBeInserted) {
  WriteBytes(Path("value.txt"), "text");
  FDoc.Get("Content").Call("Select");
  EXPECT_NE(FailureOf([&] {
              Selection().Call("InsertFile", {Path("value.txt")});
            }).find("only HTML files (.html, .htm) can be inserted"),
            std::string::npos);
}

}  // namespace
}  // namespace merivo::wordproc
