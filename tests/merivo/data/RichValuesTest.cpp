/*
 * Checks how links, HTML, Markdown and QR codes given as plain values end up in a report. The
 * fixture rewrites a stored template so that some hyperlink addresses are tags, then ties it to
 * custom values and two SQLite queries. Two tests parse and save the report and examine the
 * result: one through the document's XML parts and its text read back over automation, the other
 * through a PDF and a QR reader. A third inspects the template without producing a report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/host/ComObj.h>
#include <merivo/inspect/Inspection.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Zip.h>
#include "merivo/data/ReportFiles.h"
#include "merivo/data/SQLiteDatabase.h"
#include "merivo/support/DocxWord.h"

namespace merivo {
namespace {

namespace fs = std::filesystem;
using test::OutputOf;
using test::PartsOf;

// The ampersand makes escaping visible: the saved relationship must hold it as &amp;, while the
// text read back must show it plain.
const char* const kUrl = "https://merivo.example/shop?a=1&b=2";
// The script element must leave no trace in the report, and the entities must come out as "5 < 6 &
// ok".
const char* const kDesc =
    "<p>Hello <b>bold</b> and <i>it</i></p><ul><li>one</li><li>two</li></ul>"
    "<p><a href=\"https://x.org/\">link</a></p><script>alert(1)</script>"
    "<p>5 &lt; 6 &amp; ok</p>";
// The line breaks, three of them in a row, are part of the value, so the code read back must match
// it character for character.
const char* const kPay =
    "BCD\n002\n1\nSCT\nBFSWDE33BER\nWikimedia Foerdergesellschaft\nDE33100205000001194700\n"
    "EUR123.45\n\n\nSpende fuer Wikipedia";

// The SQL text of a value, quoted.
std::string Sql(const std::string& text) {
  // A quote inside the text is doubled, as SQL wants it: it's becomes 'it''s'.
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Writes the parts back as a .docx file.
void WriteParts(const std::map<std::string, std::string>& parts, const std::string& fileName) {
  std::vector<wordproc::TZipEntry> entries;
  for (const auto& [name, data] : parts)
    entries.push_back({name, data});
  // The addresses are taken in a second loop because a vector that grows moves its elements, which
  // would leave earlier pointers dangling.
  std::vector<const wordproc::TZipEntry*> pointers;
  for (const auto& entry : entries)
    pointers.push_back(&entry);
  wordproc::WriteFileAtomically(fileName, wordproc::WriteZip(pointers, fileName));
}

// The relationship id of a part's relationship to a target, or "".
std::string IdOfTarget(const std::string& rels, const std::string& target) {
  std::smatch match;
  // The target is escaped first so that characters such as "." and "?" match themselves: "shop?a"
  // becomes "shop\?a". The pattern expects Id as the first attribute and Target later in the same
  // element, since [^>]* cannot cross the element's end.
  const std::regex relationship(
      "<Relationship Id=\"([^\"]+)\"[^>]*Target=\"" +
      std::regex_replace(target, std::regex(R"re([.?*+^$()\[\]{}|\\])re"), R"re(\$&)re") + "\"");
  return std::regex_search(rels, match, relationship) ? match[1].str() : "";
}

// The template of the fixture with the hyperlinks whose addresses are tags, as Word writes
// them: percent-encoded (<#Mail>), split into an address and a bookmark at the "#" (<#Url>),
// and as written (<#link:Bad>).
void WriteTemplate(const std::string& fileName) {
  auto parts = PartsOf(test::FixturePath("data", "rich.docx"));
  std::string& rels = parts["word/_rels/document.xml.rels"];
  std::string& main = parts["word/document.xml"];
  // The id has to be looked up before the addresses are rewritten below, because afterwards the
  // placeholder address is no longer there to find.
  const std::string split = IdOfTarget(rels, "https://split.placeholder/");
  ASSERT_FALSE(split.empty()) << rels;
  // The anchor holds the part behind the "#". With the address %3C set below, the two halves join
  // to <#Url>.
  main = std::regex_replace(main, std::regex("<w:hyperlink r:id=\"" + split + "\""),
                            "<w:hyperlink r:id=\"" + split + "\" w:anchor=\"Url&gt;\"");
  // Decoded, this address reads <#Mail>. The "#" stays as it is, only the angle brackets are
  // percent-encoded.
  rels = std::regex_replace(rels, std::regex("https://encoded.placeholder/"), "%3C#Mail%3E");
  rels = std::regex_replace(rels, std::regex("https://split.placeholder/"), "%3C");
  rels = std::regex_replace(rels, std::regex("https://raw.placeholder/"), "&lt;#link:Bad&gt;");
  WriteParts(parts, fileName);
}

// The report of the template with rich values: links, HTML and Markdown, QR codes, in the
// body, the header and a template table.
class RichValuesTest : public ::testing::Test {
 protected:
  RichValuesTest() {
    WriteTemplate(FFolder.File("rich.docx"));
    FReport.SetFilename(FFolder.File("rich.docx"));
    // One name and value a line. The values of Url, Desc, Price and Code contain further equals
    // signs, which belong to the value. Bad and the link in Price carry addresses that are
    // refused, each reported as a problem.
    FReport.CustTagValues().SetText(
        std::string("Url=") + kUrl +
        "\nMail=mailto:ada@example.org\nName=Ada\n"
        "Bad=javascript:alert(1)\nDesc=" +
        kDesc +
        "\nPrice=<b>12</b>,50 <a href=\"file:///etc/passwd\">terms</a>\n"
        "Code=https://x.org/pay?id=42\n");
    Bind("DOC", "SELECT * FROM DOC");
    // The order matters to the tests: it puts bolt before nut in the table, in the text and in the
    // numbering of the lists.
    Bind("ITEMS", "SELECT * FROM ITEMS ORDER BY NAME");
  }

  // Makes a query's records available to the template under a name, as in DOC.NOTES. The query
  // stays owned by FDatabase, the report just holds a pointer to it.
  void Bind(const std::string& name, const std::string& sql) {
    auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
    item->SetDsName(name);
    item->Dataset = FDatabase.Open(sql);
  }

  std::vector<std::string> Problems() const {
    std::vector<std::string> problems;
    for (const TWRProblem& problem : FReport.Problems())
      problems.push_back(problem.Story + " | " + problem.Problem + " | " + problem.Text);
    return problems;
  }

  // Members are destroyed from the last to the first, so the report goes before the database whose
  // queries it points to, and the folder with its files goes after both.
  test::TDocxWordScope FWord;
  test::TScratchFolder FFolder;
  TSQLiteDatabase FDatabase{
      "CREATE TABLE DOC (NOTES TEXT, PAY TEXT);"
      "INSERT INTO DOC VALUES (" +
      Sql("# Notes\n\nSome **bold** text.\n\n- first\n- second\n  - nested\n") + ", " + Sql(kPay) +
      ");"
      "CREATE TABLE ITEMS (NAME TEXT, URL TEXT, CODE TEXT, NOTE TEXT);"
      "INSERT INTO ITEMS VALUES ('bolt', 'https://bolt.example/', 'BOLT-1', 'a **strong** bolt'),"
      " ('nut', 'ftp://nut.example/', 'NUT-2', '1. small\n2. round');"};
  TMerivo FReport{nullptr};
};

// Saves the report once and checks it from three sides: the problems it recorded, the links in its
// XML, and the text and formatting that came out.
TEST_F(RichValuesTest, LinksHtmlAndMarkdownBecomeWordContent) {
  FReport.Parse();
  FReport.SaveDoc(FFolder.File("report.docx"));
  FReport.Reset();

  // The order of the problems is compared too. The javascript address appears twice because it is
  // used twice: by a tag in the text and as the address of a hyperlink. The ftp address comes from
  // the nut record.
  EXPECT_EQ(Problems(),
            (std::vector<std::string>{
                "body | link address file:///etc/passwd (value Price) is not an http, https or "
                "mailto address, its text is shown without it | <#html:Price>",
                "body | link address javascript:alert(1) (value Bad) is not an http, https or "
                "mailto address | <#link:Bad>",
                "body | link address javascript:alert(1) (value Bad) is not an http, https or "
                "mailto address | hyperlink to <#Bad>",
                "body | link address ftp://nut.example/ (field URL) is not an http, https or "
                "mailto address | link:URL",
            }));

  auto parts = PartsOf(FFolder.File("report.docx"));
  // References into a map stay valid when later lookups add entries. A part that is absent from
  // the file reads as empty text here.
  const std::string& main = parts["word/document.xml"];
  const std::string& rels = parts["word/_rels/document.xml.rels"];
  // Each link names a relationship to its address; the refused one keeps its own.
  for (const std::string& target :
       {std::string("https://merivo.example/shop?a=1&amp;b=2"),
        std::string("mailto:ada@example.org"), std::string("https://x.org/"),
        std::string("https://bolt.example/"), std::string("https://keep.example/"),
        std::string("&lt;#link:Bad>")}) {
    // Targets are given as they stand in the XML, hence &amp;. The last is the refused hyperlink's
    // tag, whose closing bracket is expected unescaped after saving although the template wrote
    // &gt;.
    const std::string id = IdOfTarget(rels, target);
    ASSERT_FALSE(id.empty()) << target << "\n" << rels;
    EXPECT_TRUE(std::regex_search(main, std::regex("<w:hyperlink[^>]* r:id=\"" + id + "\"")))
        << target;
  }
  EXPECT_EQ(main.find("merivo:"), std::string::npos);
  // WriteTemplate put an anchor on the split hyperlink. It must be gone once the full address is
  // in the relationship, or it would be added to that address as a fragment.
  EXPECT_EQ(main.find("w:anchor"), std::string::npos);
  // This text stands both in the script element of Desc and in the refused address of Bad, so one
  // search covers the two.
  EXPECT_EQ(main.find("alert(1)"), std::string::npos);
  // Relationship ids count within one part, so the header's link is looked up in the header's own
  // relationships, not in those of the body.
  const std::string header = parts["word/header1.xml"];
  const std::string headerLink =
      IdOfTarget(parts["word/_rels/header1.xml.rels"], "https://merivo.example/shop?a=1&amp;b=2");
  EXPECT_TRUE(
      std::regex_search(header, std::regex("<w:hyperlink[^>]* r:id=\"" + headerLink + "\"")))
      << header;

  // The text as the word processor reads the report back.
  const OleVariant word = CreateOleObject("Word.Application");
  // The arguments after the file name turn off the conversion prompt, open the file read-only and
  // keep it out of the recent files.
  const OleVariant report =
      word.Get("Documents")
          .Call("Open", {OleVariant::ByRef(FFolder.File("report.docx")), false, true, false});
  const std::string text = report.Get("Content").Get("Text").AsString();
  word.Call("Quit", {0, 0, 0});
  // A paragraph ends in \r. The refused tag stays readable as <#link:Bad>, while the refused link
  // in Price leaves its plain text "terms".
  EXPECT_NE(text.find(std::string("Site: ") + kUrl +
                      ", mail write to Ada, our site, bad link and kept.\r"
                      "Refused: <#link:Bad>\r"
                      "Hello bold and it\rone\rtwo\rlink\r5 < 6 & ok\r"
                      "Price: 12,50 terms EUR\r"
                      "Notes\rSome bold text.\rfirst\rsecond\rnested\r"),
            std::string::npos)
      << text;
  // A cell ends in \a and a row adds one more. For bolt that gives name, address, an empty cell
  // for the QR picture, the note, then the row's end. The nut row shows link:URL in place of its
  // refused address.
  EXPECT_NE(text.find("bolt\ahttps://bolt.example/\a\aa strong bolt\a\anut\alink:URL\a\asmall\r"
                      "round\a\a"),
            std::string::npos)
      << text;

  // Bold, lists, headings and the formatting of the tag: its colour, its paragraph's centring.
  EXPECT_NE(
      main.find("<w:b/><w:bCs/><w:color w:val=\"C00000\"/><w:sz w:val=\"28\"/></w:rPr><w:t>bold<"),
      std::string::npos);
  EXPECT_NE(main.find("<w:jc w:val=\"center\"/>"), std::string::npos);
  // Captures the level and the list number of each list paragraph, kept below as "level/list".
  const std::regex listItem(
      R"re(<w:numPr><w:ilvl w:val="(\d)"/><w:numId w:val="(\d+)"/></w:numPr>)re");
  std::vector<std::string> items;
  for (auto it = std::sregex_iterator(main.begin(), main.end(), listItem);
       it != std::sregex_iterator(); ++it)
    items.push_back((*it)[1].str() + "/" + (*it)[2].str());
  // Desc gives list 1 with two items, the Markdown notes give list 2 with two items and a nested
  // one at level 1, and the nut record's numbered note gives list 3.
  EXPECT_EQ(items, (std::vector<std::string>{"0/1", "0/1", "0/2", "0/2", "1/2", "0/3", "0/3"}));
  EXPECT_NE(main.find("<w:pStyle w:val=\"Heading1\"/>"), std::string::npos);
  // The template had no numbering and no heading style: both are added, with the
  // template's own hyperlink style used for links.
  const std::string& numbering = parts["word/numbering.xml"];
  // List 3 refers to definition 2, as lists count from 1 and definitions from 0. It is the
  // numbered one, so a decimal format must be present as well.
  EXPECT_NE(numbering.find("<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>"),
            std::string::npos)
      << numbering;
  EXPECT_NE(numbering.find("w:numFmt w:val=\"decimal\""), std::string::npos);
  // Having the numbering part in the package is not enough: it also needs a relationship from the
  // document and an entry in the content types to be recognised.
  EXPECT_NE(rels.find("relationships/numbering\" Target=\"numbering.xml\""), std::string::npos);
  EXPECT_NE(parts["[Content_Types].xml"].find("/word/numbering.xml"), std::string::npos);
  EXPECT_NE(parts["word/styles.xml"].find("w:styleId=\"Heading1\""), std::string::npos);
  EXPECT_NE(main.find("<w:rStyle w:val=\"InternetLink\"/>"), std::string::npos);
}

TEST_F(RichValuesTest, InspectListsTheHyperlinksWhoseAddressesAreTags) {
  // Works on the template file itself, so no Parse is needed and the tags are still in place.
  const TTemplateFindings findings = InspectTemplate(FFolder.File("rich.docx"), FReport.Marks());
  std::vector<std::string> tags;
  for (const TStoryFindings& story : findings.Stories) {
    for (const TTagFinding& tag : story.Tags)
      tags.push_back(story.Story + " " + tag.Name + " x" + std::to_string(tag.Count));
  }
  // A tag that forms a hyperlink's address is listed as link:, however the address was written.
  // The split hyperlink thus brings link:Url to two, the one written as is does the same for
  // link:Bad, and the percent-encoded one gives link:Mail.
  EXPECT_EQ(tags, (std::vector<std::string>{
                      "body link:Url x2", "body Name x1", "body link:Bad x2", "body html:Desc x1",
                      "body html:Price x1", "body md:DOC.NOTES x1", "body qr:DOC.PAY x1",
                      "body link:Mail x1", "header 1 (primary) link:Url x1"}));
  // ITEMS is found although none of the tags listed above names it.
  EXPECT_EQ(findings.Datasets, (std::vector<std::string>{"DOC", "ITEMS"}));
  EXPECT_TRUE(findings.Problems.empty());
}

// What zbarimg reads from the QR codes of an image file, one code a line.
std::string QrCodesIn(const std::string& file) {
  // The output must be the bare content of the code, as the tests compare it with values that have
  // no line break at the end. zbarimg exits with an error when it finds no code, which OutputOf
  // turns into a test failure.
  return OutputOf("zbarimg --quiet --raw -Sbinary '" + file + "'");
}

TEST_F(RichValuesTest, LibreOfficeShowsItAllAndTheCodesReadBack) {
  FReport.Parse();
  // Both files come from the same parsed report, so the codes in the PDF can be compared with
  // those stored in the document.
  FReport.SaveDoc(FFolder.File("report.docx"));
  FReport.SaveDoc(FFolder.File("report.pdf"));
  FReport.Reset();

  // The codes as the report stores them: each decodes to its value; the one in the text
  // is 2.5 cm wide, the placeholder keeps its 4 cm frame.
  auto parts = PartsOf(FFolder.File("report.docx"));
  // A set, because the order of the media parts says nothing about the order of the codes in the
  // text.
  std::set<std::string> stored;
  for (const auto& [name, data] : parts) {
    if (name.rfind("word/media/merivo", 0) != 0)
      continue;
    // The reader needs a file on disk. The same name is overwritten for each picture, and as it
    // does not begin with "shown" the search through the folder further down passes it by.
    wordproc::WriteFileAtomically(FFolder.File("code.png"), data);
    stored.insert(QrCodesIn(FFolder.File("code.png")));
  }
  EXPECT_EQ(stored, (std::set<std::string>{kPay, "https://x.org/pay?id=42", "BOLT-1", "NUT-2"}));
  const std::string& main = parts["word/document.xml"];
  std::vector<double> centimetres;
  // The back reference \1 lets through square pictures alone, as a QR code must be. Extents are in
  // EMU, 360000 to the centimetre, so 900000 is 2.5 cm and 1440000 is 4 cm.
  const std::regex extent(R"re(<wp:extent cx="(\d+)" cy="\1"/>)re");
  for (auto it = std::sregex_iterator(main.begin(), main.end(), extent);
       it != std::sregex_iterator(); ++it)
    centimetres.push_back(std::stod((*it)[1].str()) / 360000);
  // Stops the test here when the count differs, since the lines below index four elements.
  ASSERT_EQ(centimetres.size(), 4u);
  EXPECT_NEAR(centimetres[0], 2.5, 0.01);  // in the text
  EXPECT_NEAR(centimetres[1], 4, 0.01);    // the placeholder's frame
  EXPECT_NEAR(centimetres[2], 2.5, 0.01);  // in the table's cells
  EXPECT_NEAR(centimetres[3], 2.5, 0.01);
  EXPECT_EQ(main.find("&lt;#qr:"), std::string::npos);

  // LibreOffice lays out the text, the lists with their bullets and numbers, and draws
  // the codes so that a reader finds each of them on the page.
  const std::string text = OutputOf("pdftotext -layout '" + FFolder.File("report.pdf") + "' -");
  for (const char* line : {"Visit https://merivo.example/shop?a=1&b=2 now", "Hello bold and it",
                           "\u2022 one", "\u2022 two", "5 < 6 & ok", "Price: 12,50 terms EUR",
                           "Notes", "\u2022 first", "1. small", "2. round"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(text.find("alert"), std::string::npos);
  EXPECT_EQ(test::ImagesOfPdf(FFolder.File("report.pdf")).size(), 4u);
  const std::string images = FFolder.File("shown");
  // The last argument is a prefix: pdfimages adds a number and an extension to it for each
  // picture, which is why the loop below picks files by the start of their name.
  OutputOf("pdfimages -png '" + FFolder.File("report.pdf") + "' '" + images + "'");
  std::set<std::string> shown;
  for (const auto& entry : fs::directory_iterator(FFolder.Path())) {
    if (entry.path().filename().string().rfind("shown", 0) == 0)
      shown.insert(QrCodesIn(entry.path().string()));
  }
  // Being drawn on the page must not cost readability: the same four values have to come back as
  // from the stored pictures.
  EXPECT_EQ(shown, stored);
}

}  // namespace
}  // namespace merivo
