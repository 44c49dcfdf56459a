// What real documents hold besides text, run through the command: the report keeps it as
// the template had it, in its file and on the page LibreOffice makes of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <pugixml.hpp>

#include <merivo/wordproc/docx/Office.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"

namespace merivo {
namespace {

using test::Output;
using test::Quote;
using test::ReadFile;
using wordproc::test::CountOf;
using wordproc::test::DocumentXml;
using wordproc::test::MakeDocx;
using wordproc::test::Parts;

std::string Paragraph(const std::string& content) {
  return "<w:p>" + content + "</w:p>";
}

std::string Text(const std::string& text) {
  return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// The longest run of dark pixels along a line of the first page of a PDF, at 100 dpi: a
// rule or a border drawn across the page makes one far longer than any letter or word.
size_t LongestDarkRun(const std::string& pdf) {
  const std::string image = Output("pdftoppm -gray -r 100 -f 1 -l 1 " + Quote(pdf));
  int width = 0, height = 0, depth = 0, offset = 0;
  if (std::sscanf(image.c_str(), "P5 %d %d %d%n", &width, &height, &depth, &offset) != 3)
    return 0;
  const unsigned char* pixels = reinterpret_cast<const unsigned char*>(image.data()) + offset + 1;
  if (image.size() < static_cast<size_t>(offset + 1 + width * height))
    return 0;
  size_t longest = 0;
  for (int y = 0; y < height; ++y) {
    size_t run = 0;
    for (int x = 0; x < width; ++x) {
      run = pixels[y * width + x] < 160 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The text of the w:t elements in an element.
std::string TextIn(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xpath_node t : element.select_nodes(".//w:t"))
    text += t.node().text().get();
  return text;
}

// The text in each block-level content control of a main part, by its alias, and the names
// of the elements each holds.
std::map<std::string, std::pair<std::string, std::string>> Controls(const std::string& xml) {
  pugi::xml_document document;
  document.load_string(xml.c_str());
  std::map<std::string, std::pair<std::string, std::string>> controls;
  for (pugi::xpath_node sdt : document.select_nodes("//w:sdt[not(ancestor::w:p)]")) {
    const pugi::xml_node content = sdt.node().child("w:sdtContent");
    std::string children;
    for (pugi::xml_node child : content.children())
      children += std::string(children.empty() ? "" : " ") + child.name();
    controls[sdt.node().child("w:sdtPr").child("w:alias").attribute("w:val").value()] = {
        TextIn(content), children};
  }
  return controls;
}

class KeptWholeTest : public ::testing::Test {
 protected:
  struct TReport {
    test::TRun Run;
    std::map<std::string, std::string> Parts;
    std::string Path;
  };

  // Renders a template of the given parts (those MakeDocx adds aside) with the arguments
  // after the template and the output.
  TReport Render(const std::map<std::string, std::string>& parts,
                 const std::vector<std::string>& args = {}) {
    const std::string templateFile = FFolder.File("template.docx");
    std::ofstream(templateFile, std::ios::binary) << MakeDocx(parts);
    TReport report;
    report.Path = FFolder.File("report.docx");
    std::vector<std::string> all = {"render", templateFile, "-o", report.Path, "-q", "--force"};
    all.insert(all.end(), args.begin(), args.end());
    report.Run = test::Merivo(all, FFolder);
    if (report.Run.Status == 0)
      report.Parts = Parts(ReadFile(report.Path));
    return report;
  }

  // The report as LibreOffice prints it.
  std::string Pdf(const TReport& report) {
    return wordproc::ConvertWithOffice(report.Path, "pdf", FFolder.Path(), "the check",
                                       report.Path);
  }
  std::string PdfText(const TReport& report) {
    return Output("pdftotext -raw " + Quote(Pdf(report)) + " -");
  }

  test::TScratchFolder FFolder;
};

// A table without properties is drawn without borders; the report must not give it any.
TEST_F(KeptWholeTest, ATableWithoutPropertiesGetsNone) {
  const std::string cell = "<w:tc><w:p><w:r><w:t>cell &lt;#N&gt;</w:t></w:r></w:p></w:tc>";
  const TReport report =
      Render({{"word/document.xml",
               DocumentXml("<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/>"
                           "</w:tblGrid><w:tr>" +
                           cell + cell + "</w:tr></w:tbl><w:p/>")}},
             {"--set", "N=1"});
  ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
  const std::string& xml = report.Parts.at("word/document.xml");
  EXPECT_EQ(CountOf(xml, "cell 1"), 2u) << xml;
  for (const char* invented : {"w:tblBorders", "w:tblLayout", "w:tblCellMar", "w:tblW"})
    EXPECT_EQ(xml.find(invented), std::string::npos) << invented << "\n" << xml;
  const std::string pdf = Pdf(report);
  EXPECT_NE(Output("pdftotext " + Quote(pdf) + " -").find("cell 1"), std::string::npos);
  EXPECT_LT(LongestDarkRun(pdf), 100u);
}

// Spaces at either end of w:t without xml:space="preserve" are not shown; the report must
// not make them shown, whether they stand beside text or alone, however the run is filled.
TEST_F(KeptWholeTest, SpacesThatAreNotPreservedStayUnshown) {
  auto plain = [](const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; };
  const TReport report =
      Render({{"word/document.xml",
               DocumentXml(Paragraph(plain("&lt;#X&gt;A ") + plain("B")) +
                           Paragraph(plain("C") + plain(" ") + plain("D&lt;#X&gt;")) +
                           Paragraph(plain("\n    E\n  ") + plain("F")) +
                           Paragraph(Text("&lt;#X&gt;G ") + plain("H")) +
                           Paragraph("<w:r xml:space=\"preserve\"><w:t> I</w:t></w:r>"))}},
             {"--set", "X="});
  ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
  EXPECT_EQ(test::Stories(report.Path)[0], "AB\rCD\rEF\rG H\r I\r");
  const std::string text = PdfText(report);
  for (const char* shown : {"AB\n", "CD\n", "EF\n", "G H\n"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

// commentsExtended.xml finds the comments' replies and resolved state by the identifiers of
// their paragraphs: a comments part the report rewrites keeps them, as the body does; a
// copy of a paragraph does not take its identifier along.
TEST_F(KeptWholeTest, ParagraphIdentifiersStayWithTheirParagraphs) {
  const std::string w =
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
  auto cell = [](const std::string& id, const std::string& text) {
    return "<w:tc><w:p w14:paraId=\"" + id + "\">" + Text(text) + "</w:p></w:tc>";
  };
  const TReport report = Render(
      {{"word/_rels/document.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/comments\" Target=\"comments.xml\"/><Relationship Id=\"rIdE\" "
        "Type=\"http://schemas.microsoft.com/office/2011/relationships/commentsExtended\" "
        "Target=\"commentsExtended.xml\"/></Relationships>"},
       {"word/comments.xml",
        "<w:comments " + w +
            "><w:comment w:id=\"0\" w:author=\"A\"><w:p w14:paraId=\"1A2B3C4D\" "
            "w14:textId=\"77777777\">" +
            Text("Checked by &lt;#Who&gt;") + "</w:p></w:comment></w:comments>"},
       {"word/commentsExtended.xml",
        "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">"
        "<w15:commentEx w15:paraId=\"1A2B3C4D\" w15:done=\"1\"/></w15:commentsEx>"},
       {"word/document.xml",
        DocumentXml("<w:p w14:paraId=\"00000ABC\" w14:textId=\"0000DEF0\">"
                    "<w:commentRangeStart w:id=\"0\"/>" +
                    Text("Dear &lt;#Who&gt;") +
                    "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
                    "</w:p><w:tbl><w:tblPr/><w:tblGrid/><w:tr>" +
                    cell("00000011", "&lt;#table:ITEMS&gt;") + "</w:tr><w:tr>" +
                    cell("00000012", "DESCRIPTION") + "</w:tr></w:tbl><w:p/>")}},
      {"--set", "Who=Ada", "--db", test::MakeShopDatabase(FFolder), "--dataset",
       "ITEMS=SELECT description FROM items WHERE invoice_id = 1001 ORDER BY position LIMIT 3"});
  ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
  const std::string& comments = report.Parts.at("word/comments.xml");
  EXPECT_NE(comments.find("<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\">"),
            std::string::npos)
      << comments;
  EXPECT_NE(comments.find("Checked by Ada"), std::string::npos) << comments;
  const std::string& body = report.Parts.at("word/document.xml");
  EXPECT_NE(body.find("<w:p w14:paraId=\"00000ABC\" w14:textId=\"0000DEF0\">"), std::string::npos)
      << body;
  EXPECT_EQ(CountOf(body, "Rye flour"), 1u) << body;
  EXPECT_EQ(CountOf(body, "</w:tr>"), 3u) << body;
  EXPECT_LE(CountOf(body, "w14:paraId=\"00000012\""), 1u) << body;
}

// An imported chunk (here another document, which LibreOffice and Word show in its place)
// stays where it stands: between paragraphs, after a table, in a cell, as a whole body.
TEST_F(KeptWholeTest, ImportedChunksStayWhereTheyStand) {
  auto chunk = [](const std::string& text) {
    return MakeDocx({{"word/document.xml", DocumentXml(Paragraph(Text(text)))}});
  };
  auto parts = [&](const std::string& body) {
    return std::map<std::string, std::string>{
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default "
         "Extension=\"docx\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/aFChunk\" Target=\"one.docx\"/><Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/aFChunk\" "
         "Target=\"two.docx\"/></Relationships>"},
        {"word/one.docx", chunk("First imported")},
        {"word/two.docx", chunk("Second imported")},
        {"word/document.xml", DocumentXml(body)}};
  };
  const std::string first = "<w:altChunk r:id=\"rId1\"/>";
  const std::string second = "<w:altChunk r:id=\"rId2\"/>";
  const std::string table = "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc>" + Paragraph(Text("cell")) +
                            second + "</w:tc></w:tr></w:tbl>";
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Written;  // the report's body, from the first chunk on
    std::vector<std::string> Shown;
  } cases[] = {
      {"between paragraphs and in a cell",
       Paragraph(Text("Dear &lt;#Who&gt;")) + first + Paragraph(Text("Then")) + table,
       first +
           "<w:p><w:r><w:t>Then</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc>"
           "<w:p><w:r><w:t>cell</w:t></w:r></w:p>" +
           second + "</w:tc></w:tr></w:tbl><w:p></w:p>",
       {"Dear Ada\nFirst imported\nThen\ncell\nSecond imported"}},
      {"after a table and at the end",
       Paragraph(Text("&lt;#Who&gt;")) + table + first,
       first + "<w:p></w:p>",
       {"Ada\ncell\nSecond imported\nFirst imported"}},
      {"the whole body",
       first + second,
       first + second + "<w:p></w:p>",
       {"First imported\nSecond imported"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReport report = Render(parts(c.Body), {"--set", "Who=Ada"});
    ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
    const std::string& xml = report.Parts.at("word/document.xml");
    const size_t at = xml.find(first);
    ASSERT_NE(at, std::string::npos) << xml;
    EXPECT_EQ(xml.substr(at, xml.find("</w:body>") - at), c.Written);
    const std::string text = PdfText(report);
    for (const std::string& shown : c.Shown)
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
}

// Content controls around blocks (a cover page, a repeating section, a data binding) stay
// around what they held, whether that begins or ends with a table or another control.
TEST_F(KeptWholeTest, ContentControlsAroundBlocksStay) {
  auto control = [](const std::string& alias, const std::string& content) {
    return "<w:sdt><w:sdtPr><w:alias w:val=\"" + alias + "\"/><w:tag w:val=\"" + alias +
           "\"/></w:sdtPr><w:sdtContent>" + content + "</w:sdtContent></w:sdt>";
  };
  auto table = [](const std::string& text) {
    return "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc>" + Paragraph(Text(text)) +
           "</w:tc></w:tr></w:tbl>";
  };
  const TReport report = Render(
      {{"word/document.xml",
        DocumentXml(control("Cover", Paragraph(Text("Title &lt;#N&gt;")) + table("Cover table")) +
                    control("Table", table("Only a table &lt;#N&gt;")) +
                    control("Outer", control("Inner", Paragraph(Text("Nested &lt;#N&gt;")))) +
                    control("Around", table("First") + Paragraph(Text("Last"))) +
                    Paragraph(Text("After")))}},
      {"--set", "N=1"});
  ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
  using TControl = std::pair<std::string, std::string>;
  const std::map<std::string, TControl> expected = {
      {"Cover", {"Title 1Cover table", "w:p w:tbl"}},
      {"Table", {"Only a table 1", "w:tbl"}},
      {"Outer", {"Nested 1", "w:sdt"}},
      {"Inner", {"Nested 1", "w:p"}},
      {"Around", {"FirstLast", "w:tbl w:p"}},
  };
  EXPECT_EQ(Controls(report.Parts.at("word/document.xml")), expected)
      << report.Parts.at("word/document.xml");
  const std::string text = PdfText(report);
  EXPECT_NE(text.find("Title 1\nCover table\nOnly a table 1\nNested 1\nFirst\nLast\nAfter"),
            std::string::npos)
      << text;
}

// Ruby text (a phonetic guide above its base text) is text of the paragraph: tags in the
// guide and in the base are listed and filled, and the ruby stays a ruby.
TEST_F(KeptWholeTest, TagsInRubyTextAreListedAndFilled) {
  const std::string ruby =
      "<w:r><w:rPr><w:b/></w:rPr><w:ruby><w:rubyPr><w:rubyAlign w:val=\"center\"/><w:hps "
      "w:val=\"12\"/><w:hpsRaise w:val=\"22\"/><w:hpsBaseText w:val=\"24\"/><w:lid "
      "w:val=\"en-GB\"/></w:rubyPr><w:rt>" +
      Text("&lt;#Reading&gt;") + "</w:rt><w:rubyBase>" + Text("&lt;#Word&gt;") +
      "</w:rubyBase></w:ruby></w:r>";
  const std::map<std::string, std::string> parts = {
      {"word/document.xml", DocumentXml(Paragraph(Text("Say ") + ruby + Text(" aloud")))}};
  const std::string templateFile = FFolder.File("template.docx");
  std::ofstream(templateFile, std::ios::binary) << MakeDocx(parts);
  const test::TRun inspect = test::Merivo({"inspect", templateFile}, FFolder);
  EXPECT_NE(inspect.Out.find("tags: Reading, Word\n"), std::string::npos) << inspect.Out;

  const TReport report = Render(parts, {"--set", "Reading=kahn-jee", "--set", "Word=Kanji"});
  ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
  pugi::xml_document xml;
  xml.load_string(report.Parts.at("word/document.xml").c_str());
  const pugi::xml_node filled = xml.select_node("//w:r/w:ruby").node();
  EXPECT_STREQ(filled.parent().child("w:rPr").first_child().name(), "w:b");
  EXPECT_TRUE(filled.child("w:rubyPr").child("w:hpsRaise"));
  EXPECT_EQ(TextIn(filled.child("w:rt")), "kahn-jee");
  EXPECT_EQ(TextIn(filled.child("w:rubyBase")), "Kanji");
  const std::string text = PdfText(report);
  EXPECT_NE(text.find("kahn-jee"), std::string::npos) << text;
  EXPECT_NE(text.find("Kanji aloud"), std::string::npos) << text;
}

// WordprocessingML under another prefix than w:, or as the default namespace, is read by its
// namespace in every part (LibreOffice and Word open such files), also where a long body is
// read in pieces; the report writes the usual prefixes.
TEST_F(KeptWholeTest, WordprocessingMLIsReadByItsNamespace) {
  const std::string word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string root =
      "<ns0:document xmlns:ns0=\"" + word +
      "\" xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:compat=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
      "compat:Ignorable=\"x14\"><ns0:body>";
  const std::string paragraph =
      "<ns0:p x14:paraId=\"0000000A\"><ns0:pPr><ns0:jc ns0:val=\"center\"/></ns0:pPr><ns0:r>"
      "<ns0:t>Dear &lt;#Who&gt;</ns0:t></ns0:r></ns0:p>";
  const std::string end =
      "<ns0:sectPr><ns0:headerReference ns0:type=\"default\" rel:id=\"rIdH\"/></ns0:sectPr>"
      "</ns0:body></ns0:document>";
  std::map<std::string, std::string> parts = {
      {"word/_rels/document.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rIdH\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/header\" Target=\"header1.xml\"/></Relationships>"},
      {"word/header1.xml",
       "<hdr xmlns=\"" + word + "\"><p><r><t>Header &lt;#Who&gt;</t></r></p></hdr>"}};
  for (const int paragraphs : {1, 2000}) {
    SCOPED_TRACE(paragraphs);
    std::string body;
    for (int i = 0; i < paragraphs; ++i)
      body += paragraph;
    parts["word/document.xml"] = root + body + end;
    const TReport report = Render(parts, {"--set", "Who=Ada"});
    ASSERT_EQ(report.Run.Status, 0) << report.Run.Err;
    std::string story;
    for (int i = 0; i < paragraphs; ++i)
      story += "Dear Ada\r";
    EXPECT_EQ(test::Stories(report.Path)[0], story);
    const std::string& xml = report.Parts.at("word/document.xml");
    for (const std::string& written :
         {"xmlns:w=\"" + word + "\"", std::string("mc:Ignorable=\"w14\""),
          std::string("<w:p w14:paraId=\"0000000A\"><w:pPr><w:jc w:val=\"center\"/></w:pPr>"),
          std::string("<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>")})
      EXPECT_NE(xml.find(written), std::string::npos) << written << "\n" << xml.substr(0, 2000);
    EXPECT_EQ(xml.find("ns0:"), std::string::npos);
    EXPECT_NE(report.Parts.at("word/header1.xml").find("<w:t>Header Ada</w:t>"), std::string::npos)
        << report.Parts.at("word/header1.xml");
    if (paragraphs == 1) {
      const std::string text = PdfText(report);
      for (const char* shown : {"Header Ada", "Dear Ada"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
  }
}

}  // namespace
}  // namespace merivo
