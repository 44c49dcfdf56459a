// Hyperlinks whose addresses are tags, as LibreOffice and Word write them into templates,
// through the command: the links LibreOffice finds in the report's PDF.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <utility>

#include <merivo/wordproc/docx/Office.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"

namespace merivo {
namespace {

using test::Merivo;
using test::TRun;
using wordproc::test::DocumentXml;
using wordproc::test::MakeDocx;

using TLinks = std::set<std::pair<std::string, std::string>>;

const char* const kItems = R"(
  CREATE TABLE items (name TEXT, url TEXT, price REAL);
  INSERT INTO items VALUES ('bolt', 'https://bolt.example/', 1.5), ('nut', 'https://nut.example/', 0.25),
    ('gear', 'ftp://gear.example/', 12);
)";

// The relationships of a document part with one hyperlink, rIdL, to target.
std::string LinkRelationships(const std::string& target) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rIdL\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/hyperlink\" Target=\"" +
         target + "\" TargetMode=\"External\"/></Relationships>";
}

class TemplateLinks : public ::testing::Test {
 protected:
  TRun Render(const std::string& templateFile, std::vector<std::string> options) {
    std::vector<std::string> args = {"render",  templateFile, "-o",     FOut,
                                     "--force", "--db",       FDatabase};
    args.insert(args.end(), options.begin(), options.end());
    return Merivo(args, FFolder);
  }

  // The links of the report's pages through LibreOffice: each address with the text it
  // covers (text of one character, which pdftohtml gives beside a link's edge, left out).
  TLinks Links() {
    const std::string pdf =
        wordproc::ConvertWithOffice(FOut, "pdf", FFolder.Path(), "the check", FOut);
    const std::string xml = test::Output("pdftohtml -xml -stdout -i " + test::Quote(pdf));
    TLinks links;
    const std::regex anchor("<a href=\"([^\"]*)\">([^<]*)</a>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), anchor);
         it != std::sregex_iterator(); ++it) {
      if ((*it)[2].length() > 1)
        links.insert({(*it)[1].str(), (*it)[2].str()});
    }
    return links;
  }

  test::TScratchFolder FFolder;
  std::string FDatabase = test::MakeDatabase(FFolder, "items.db", kItems);
  std::string FOut = FFolder.File("report.docx");
};

// LibreOffice writes a link whose address is a tag as a HYPERLINK field, "./%3C" with the
// rest after "#" as its sub-address: filled in the body, a footnote, a text box, the header
// and the footer, a table, and in each row of a template table from the row's record. A
// link tag typed as text becomes a link in the hyperlink style, which LibreOffice needs to
// make it one in a PDF.
TEST_F(TemplateLinks, LibreOfficeFieldsAreFilledInEveryStoryAndEveryRow) {
  const TRun run = Render(
      test::Fixture("links.docx"),
      {"--set", "Site=https://shop.example/", "--set", "Mail=mailto:ann@shop.example", "--set",
       "Bad=javascript:alert(1)", "--dataset", "ITEMS=SELECT * FROM items ORDER BY price"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  for (const char* warning :
       {"link address javascript:alert(1) (value Bad) is not an http, https or mailto address "
        "in body: \"hyperlink to <#Bad>\"",
        "tag of a hyperlink's address was not filled, the address stays in body: "
        "\"hyperlink to <#Nobody>\"",
        "link address ftp://gear.example/ (field url) is not an http, https or mailto "
        "address in body: \"hyperlink to <#ITEMS.URL>\""}) {
    EXPECT_NE(run.Err.find(warning), std::string::npos) << warning << "\n" << run.Err;
  }
  EXPECT_EQ(Links(), (TLinks{{"https://shop.example/", "our site"},
                             {"mailto:ann@shop.example", "mail us"},
                             {"mailto:ann@shop.example", "write to us"},
                             {"https://shop.example/", "the site"},
                             {"https://shop.example/", "box link"},
                             {"https://shop.example/", "home"},
                             {"https://shop.example/", "https://shop.example/"},
                             {"https://nut.example/", "nut"},
                             {"https://bolt.example/", "bolt"},
                             // Refused values leave the tags.
                             {"./%3C#Bad%3E", "bad link"},
                             {"./%3C#Nobody%3E", "nobody"},
                             {"./%3C#ITEMS.URL%3E", "gear"}}));

  const TRun inspect = Merivo({"inspect", test::Fixture("links.docx")}, FFolder);
  ASSERT_EQ(inspect.Status, 0) << inspect.Err;
  EXPECT_EQ(inspect.Out,
            "body:\n"
            "  tags: link:Site (3 times), link:Mail, link:Bad, link:Nobody, link:ITEMS.URL\n"
            "  template table ITEMS: NAME | PRICE:0.00\n"
            "text box 1:\n"
            "  tags: link:Site\n"
            "header 1 (primary):\n"
            "  tags: link:Site\n"
            "footer 1 (primary):\n"
            "  tags: link:Mail\n"
            "footnotes:\n"
            "  tags: link:Site\n"
            "datasets expected: ITEMS\n"
            "problems: none\n");
}

// Where the tag holds no "#", LibreOffice writes a hyperlink to "./" and the tag
// percent-encoded.
TEST_F(TemplateLinks, LibreOfficeRelativeAddressesAreTags) {
  const TRun run = Render(test::Fixture("links_marks.docx"),
                          {"--prefix", "[", "--postfix", "]", "--set", "Site=https://shop.example/",
                           "--set", "Name=Ann"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Links(), (TLinks{{"https://shop.example/", "our site"}}));
}

// Word keeps such a link as a w:hyperlink split at the "#" of the tag, or as a simple
// field, its text in Word's hyperlink style; in a template row each record's row gets a
// link of its own.
TEST_F(TemplateLinks, WordLinksAndSimpleFieldsInTemplateRows) {
  const std::string styled = "<w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>";
  const std::string link = "<w:hyperlink r:id=\"rIdL\" w:anchor=\"ITEMS.URL%3E\"><w:r>" + styled +
                           "<w:t>NAME</w:t></w:r></w:hyperlink>";
  const std::string simple = "<w:fldSimple w:instr=\" HYPERLINK &quot;%3C#Site%3E&quot; \"><w:r>" +
                             styled + "<w:t>simple link</w:t></w:r></w:fldSimple>";
  const std::string relationship =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string templateFile = FFolder.File("word.docx");
  std::ofstream(templateFile, std::ios::binary) << MakeDocx({
      {"word/_rels/document.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rIdL\" Type=\"" +
           relationship +
           "hyperlink\" Target=\"%3C\" TargetMode=\"External\"/><Relationship Id=\"rIdS\" "
           "Type=\"" +
           relationship + "styles\" Target=\"styles.xml\"/></Relationships>"},
      {"word/styles.xml",
       "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
       "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr></w:style></w:styles>"},
      {"word/document.xml",
       DocumentXml("<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r>" + simple +
                   "</w:p><w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>"
                   "<w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>&lt;#table:ITEMS&gt;</w:t></w:r>"
                   "</w:p></w:tc></w:tr><w:tr><w:tc><w:p>" +
                   link + "</w:p></w:tc></w:tr></w:tbl><w:p/>")},
  });
  const TRun run =
      Render(templateFile, {"--set", "Site=https://shop.example/", "--dataset",
                            "ITEMS=SELECT * FROM items WHERE price < 2 ORDER BY name"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Links(), (TLinks{{"https://shop.example/", "simple link"},
                             {"https://bolt.example/", "bolt"},
                             {"https://nut.example/", "nut"}}));
}

// A Word link in repeated running text and in repeated paragraphs: each copy links to its
// record's address, a refused one (gear's ftp:) keeps the tag rather than taking another
// record's, and the template leaves no empty link behind.
TEST_F(TemplateLinks, WordLinksInRepetitionsLinkToTheirOwnRecords) {
  const std::string link =
      "<w:hyperlink r:id=\"rIdL\"><w:r><w:t>&lt;#ITEMS.NAME&gt;</w:t></w:r></w:hyperlink>";
  // A link whose text holds no tag repeats just the same.
  const std::string plain =
      "<w:p><w:r><w:t>&lt;#each:ITEMS&gt;</w:t></w:r></w:p><w:p><w:hyperlink r:id=\"rIdL\"><w:r>"
      "<w:t>site</w:t></w:r></w:hyperlink></w:p><w:p><w:r><w:t>&lt;#end:ITEMS&gt;</w:t></w:r></"
      "w:p>";
  const std::string templateFile = FFolder.File("word.docx");
  std::ofstream(templateFile, std::ios::binary) << MakeDocx({
      {"word/_rels/document.xml.rels", LinkRelationships("%3C#ITEMS.URL%3E")},
      {"word/document.xml",
       DocumentXml("<w:p><w:r><w:t>&lt;#each:ITEMS&gt;[</w:t></w:r>" + link +
                   "<w:r><w:t>]&lt;#end:ITEMS&gt;</w:t></w:r></w:p>"
                   "<w:p><w:r><w:t>&lt;#each:ITEMS&gt;</w:t></w:r></w:p><w:p>" +
                   link + "</w:p><w:p><w:r><w:t>&lt;#end:ITEMS&gt;</w:t></w:r></w:p>" + plain)},
  });
  const TRun run = Render(templateFile, {"--dataset", "ITEMS=SELECT * FROM items ORDER BY name"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The addresses of the report's links, in the order of the text.
  auto parts = wordproc::test::Parts(test::ReadFile(FOut));
  const std::string& xml = parts["word/document.xml"];
  const std::string& rels = parts["word/_rels/document.xml.rels"];
  std::vector<std::string> addresses;
  const std::regex start("<w:hyperlink r:id=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), start); it != std::sregex_iterator();
       ++it) {
    std::smatch target;
    const std::regex of("Id=\"" + (*it)[1].str() + "\"[^>]*Target=\"([^\"]*)\"");
    addresses.push_back(std::regex_search(rels, target, of) ? target[1].str() : "");
  }
  EXPECT_EQ(addresses, (std::vector<std::string>{
                           "https://bolt.example/", "%3C#ITEMS.URL%3E", "https://nut.example/",
                           "https://bolt.example/", "%3C#ITEMS.URL%3E", "https://nut.example/",
                           "https://bolt.example/", "%3C#ITEMS.URL%3E", "https://nut.example/"}))
      << xml;
  EXPECT_EQ(wordproc::test::CountOf(xml, "\"></w:hyperlink>"), 0u) << xml;
  EXPECT_EQ(test::Stories(FOut)[0], "[bolt][gear][nut]\rbolt\rgear\rnut\rsite\rsite\rsite\r");
}

// A block that goes takes the links whose text lies in it whole, in running text and in
// paragraphs of their own; a block that stays keeps its link.
TEST_F(TemplateLinks, ABlockThatGoesTakesItsWholeLinksWithIt) {
  const auto link = [](const std::string& text) {
    return "<w:hyperlink r:id=\"rIdL\"><w:r><w:t>" + text + "</w:t></w:r></w:hyperlink>";
  };
  const auto run = [](const std::string& text) {
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
  };
  const std::string templateFile = FFolder.File("word.docx");
  std::ofstream(templateFile, std::ios::binary) << MakeDocx({
      {"word/_rels/document.xml.rels", LinkRelationships("https://shop.example/")},
      {"word/document.xml",
       DocumentXml("<w:p>" + run("A %IF 0%THEN x ") + link("gone") + run(" y%ENDIF B") +
                   run(" %IF 1%THEN") + link("kept") + run("%ENDIF") + "</w:p><w:p>" +
                   run("%IF 0%THEN") + "</w:p><w:p>" + link("gone too") + "</w:p><w:p>" +
                   run("%ENDIF") + "</w:p><w:p>" + run("end") + "</w:p>")},
  });
  const TRun rendered = Render(templateFile, {});
  ASSERT_EQ(rendered.Status, 0) << rendered.Err;
  const std::string xml = wordproc::test::Parts(test::ReadFile(FOut))["word/document.xml"];
  EXPECT_EQ(test::Stories(FOut)[0], "A  B kept\rend\r");
  EXPECT_EQ(wordproc::test::CountOf(xml, "<w:hyperlink "), 1u) << xml;
  EXPECT_EQ(wordproc::test::CountOf(xml, "\"></w:hyperlink>"), 0u) << xml;
}

}  // namespace
}  // namespace merivo
