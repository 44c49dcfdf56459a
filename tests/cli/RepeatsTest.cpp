// Repeated content and master-detail datasets through the command: templates made as
// .docx files, a customer/order/line database, the reports read back and, where the page
// matters, through LibreOffice.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include <merivo/wordproc/docx/Office.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::Merivo;
using test::Output;
using test::ReadFile;
using test::TRun;
using wordproc::test::DocumentXml;
using wordproc::test::MakeDocx;

// Ann has two orders, O'Brien one, Cy none; the orders have lines.
const char* const kShop = R"(
  CREATE TABLE cust (id INTEGER PRIMARY KEY, name TEXT);
  INSERT INTO cust VALUES (1, 'Ann'), (2, 'O''Brien'), (3, 'Cy');
  CREATE TABLE ord (id INTEGER PRIMARY KEY, cust INTEGER, amount REAL);
  INSERT INTO ord VALUES (10, 1, 5), (11, 1, 7.5), (20, 2, 9);
  CREATE TABLE line (ord INTEGER, item TEXT);
  INSERT INTO line VALUES (10, 'pen'), (10, 'ink'), (11, 'nib'), (20, 'cap');
)";

const char* const kCust = "CUST=SELECT * FROM cust ORDER BY id";
const char* const kOrd = "ORD=SELECT id, amount FROM ord WHERE cust = :CUST.ID ORDER BY id";
const char* const kLine = "LINE=SELECT item FROM line WHERE ord = :ORD.ID ORDER BY item";

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else if (c == '&')
      escaped += "&amp;";
    else
      escaped += c;
  }
  return escaped;
}

std::string P(const std::string& text, const std::string& props = "") {
  return "<w:p>" + props + "<w:r><w:t xml:space=\"preserve\">" + Escaped(text) +
         "</w:t></w:r></w:p>";
}

std::string Row(const std::vector<std::string>& cells) {
  std::string row = "<w:tr>";
  for (const std::string& cell : cells)
    row += "<w:tc>" + P(cell) + "</w:tc>";
  return row + "</w:tr>";
}

std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::string table = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid/>";
  for (const auto& row : rows)
    table += Row(row);
  return table + "</w:tbl>";
}

const std::string kPageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
const std::string kNumbered =
    "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";
const std::string kPage =
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
    "w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>";
const std::string kHeaderReference = "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>";
// The properties of a paragraph whose mark ends a section that starts a new page.
const std::string kSectionBreak = "<w:pPr><w:sectPr><w:type w:val=\"nextPage\"/>" +
                                  kHeaderReference + kPage + "</w:sectPr></w:pPr>";

const char* const kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A template of the body with a page of its own, a header of one paragraph of the text
// given, and a numbering whose list 1 counts "1.", "2." ...
std::string Template(const std::string& body, const std::string& header = "") {
  const std::string relationship =
      "http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/";
  const std::string type = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  return MakeDocx({
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" ContentType=\"" +
           type + "document.main+xml\"/><Override PartName=\"/word/header1.xml\" ContentType=\"" +
           type + "header+xml\"/><Override PartName=\"/word/numbering.xml\" ContentType=\"" + type +
           "numbering+xml\"/></Types>"},
      {"word/_rels/document.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rIdH\" Type=\"" +
           relationship + "header\" Target=\"header1.xml\"/><Relationship Id=\"rIdN\" Type=\"" +
           relationship + "numbering\" Target=\"numbering.xml\"/></Relationships>"},
      {"word/header1.xml", std::string("<w:hdr ") + kW + ">" + P(header) + "</w:hdr>"},
      {"word/numbering.xml",
       std::string("<w:numbering ") + kW +
           "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
           "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
           "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>"},
      {"word/document.xml",
       DocumentXml(body + "<w:sectPr>" + (header.empty() ? "" : kHeaderReference) + kPage +
                   "</w:sectPr>")},
  });
}

// The text of a story with cell and row ends as "|".
std::string Marked(std::string text) {
  std::replace(text.begin(), text.end(), '\x07', '|');
  return text;
}

class Repeats : public ::testing::Test {
 protected:
  Repeats() {
    sqlite3* db = nullptr;
    sqlite3_open(FDatabase.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, kShop, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  std::string Write(const std::string& docx) {
    const std::string fileName = FFolder.File("template" + std::to_string(++FTemplates) + ".docx");
    std::ofstream(fileName, std::ios::binary) << docx;
    return fileName;
  }

  TRun Render(const std::string& templateFile, std::vector<std::string> options) {
    std::vector<std::string> args = {"render", templateFile, "-o",   FOut,
                                     "-q",     "--force",    "--db", FDatabase};
    args.insert(args.end(), options.begin(), options.end());
    return Merivo(args, FFolder);
  }

  // The report's body as text.
  std::string Body() { return Marked(test::Stories(FOut)[0]); }

  // The text of each page of the report through LibreOffice, its header included.
  std::vector<std::string> Pages() {
    const std::string pdf =
        wordproc::ConvertWithOffice(FOut, "pdf", FFolder.Path(), "the check", FOut);
    const std::string info = Output("pdfinfo " + test::Quote(pdf));
    const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
    std::vector<std::string> texts;
    for (int page = 1; page <= pages; ++page) {
      texts.push_back(Output("pdftotext -f " + std::to_string(page) + " -l " +
                             std::to_string(page) + " " + test::Quote(pdf) + " -"));
    }
    return texts;
  }

  test::TScratchFolder FFolder;
  std::string FDatabase = FFolder.File("shop.db");
  std::string FOut = FFolder.File("report.docx");
  int FTemplates = 0;
};

TEST_F(Repeats, RunningTextParagraphsAndRowsRepeatOncePerRecord) {
  struct Case {
    const char* Name;
    std::string Body;
    std::vector<std::string> Datasets;
    std::string Report;
  } cases[] = {
      {"running text",
       P("Names: <#each:CUST><#CUST.NAME>; <#end:CUST>done"),
       {kCust},
       "Names: Ann; O'Brien; Cy; done\r"},
      // The template table takes the details of the current customer; Cy has none, and
      // his template row stays empty.
      {"paragraphs with a template table",
       P("<#each:CUST>") + P("Customer <#CUST.NAME>") +
           Table({{"<#table:ORD>", ""}, {"ID", "AMOUNT:0.00"}}) + P("<#end:CUST>") + P("End"),
       {kCust, kOrd},
       "Customer Ann\r10|5.00||11|7.50||Customer O'Brien\r20|9.00||Customer Cy\r|||End\r"},
      // Group rows with detail rows; the rows that held only a marker go.
      {"rows",
       Table({{"Head", "Amount"},
              {"<#each:CUST>Customer <#CUST.NAME>", ""},
              {"<#each:ORD><#ORD.ID>", "<#ORD.AMOUNT><#end:ORD>"},
              {"<#end:CUST>", ""},
              {"Total", "21.5"}}) +
           P("End"),
       {kCust, kOrd},
       "Head|Amount||Customer Ann|||10|5||11|7.5||Customer O'Brien|||20|9||Customer Cy|||"
       "Total|21.5||End\r"},
      // Three levels; outside every repetition a detail follows its master's first record.
      {"three levels nested",
       P("<#each:CUST>") + P("C <#CUST.NAME>") + P("<#each:ORD>") +
           P("O <#ORD.ID>: <#each:LINE><#LINE.ITEM>,<#end:LINE>") + P("<#end:ORD>") +
           P("<#end:CUST>") + P("First order <#ORD.ID>, line <#LINE.ITEM>"),
       {kCust, kOrd, kLine},
       "C Ann\rO 10: ink,pen,\rO 11: nib,\rC O'Brien\rO 20: cap,\rC Cy\r"
       "First order 10, line ink\r"},
      // Each repetition's tags, whatever their letter case, with a pattern or naming no
      // field (which stays as written).
      {"tags of a repetition",
       P("<#each:CUST><#cust.name>/<#CUST.ID:000>/<#CUST.NOPE>/<#CUST.Name>; <#end:CUST>"),
       {kCust},
       "Ann/001/<#CUST.NOPE>/Ann; O'Brien/002/<#CUST.NOPE>/O'Brien; Cy/003/<#CUST.NOPE>/Cy; \r"},
      // A marker outside the template table pastes a table of the details too.
      {"template table and pasted table",
       P("<#each:CUST>") + P("C <#CUST.NAME>") + Table({{"<#table:ORD>", ""}, {"ID", "AMOUNT"}}) +
           P("<#table:ORD>") + P("<#end:CUST>"),
       {kCust, kOrd},
       "C Ann\r10|5||11|7.5||id|amount||10|5||11|7.5||\rC O'Brien\r20|9||id|amount||20|9||\r"
       "C Cy\r|||\r\r"},
      {"no records",
       P("Before") + P("<#each:CUST>") + P("<#CUST.NAME>") + P("<#end:CUST>") + P("After"),
       {"CUST=SELECT * FROM cust WHERE id > 3"},
       "Before\rAfter\r"},
      // A pair of markers in two cells of one row repeats the row.
      {"same row",
       Table({{"<#each:CUST><#CUST.ID>", "<#CUST.NAME><#end:CUST>"}}) + P(""),
       {kCust},
       "1|Ann||2|O'Brien||3|Cy||\r"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options;
    for (const std::string& dataset : c.Datasets) {
      options.push_back("--dataset");
      options.push_back(dataset);
    }
    const TRun run = Render(Write(Template(c.Body)), options);
    ASSERT_EQ(run.Status, 0) << c.Name << ": " << run.Err;
    EXPECT_EQ(Body(), c.Report) << c.Name;
  }
}

TEST_F(Repeats, WorkInHeadersAndTextBoxes) {
  std::string header = Template(P("Body"), "Team: <#each:CUST><#CUST.NAME> <#end:CUST>");
  ASSERT_EQ(Render(Write(header), {"--dataset", kCust}).Status, 0);
  test::TTestWord word;
  const OleVariant document =
      word.App().Get("Documents").Call("Open", {OleVariant::ByRef(FOut), false, true, false});
  EXPECT_EQ(document.Get("Sections")
                .Call("Item", {1})
                .Get("Headers")
                .Call("Item", {1})
                .Get("Range")
                .Get("Text")
                .AsString(),
            "Team: Ann O'Brien Cy \r");

  const std::string box = FFolder.File("box.docx");
  test::SaveTemplate(test::TTestDocument().TextBox("<#each:CUST><#CUST.NAME>,<#end:CUST>"), box);
  ASSERT_EQ(Render(box, {"--dataset", kCust}).Status, 0);
  EXPECT_EQ(test::Stories(FOut)[1], "Ann,O'Brien,Cy,\r");

  // A text box in repeated paragraphs is filled in each copy (the last copy, a paragraph of
  // no text, keeps its own mark).
  test::SaveTemplate(
      test::TTestDocument().Text("<#each:CUST>").TextBox("Box of <#CUST.NAME>").Text("<#end:CUST>"),
      box);
  ASSERT_EQ(Render(box, {"--dataset", kCust}).Status, 0);
  EXPECT_EQ(test::Stories(FOut), (std::vector<std::string>{"\r\r\r\r", "Box of Ann\r",
                                                           "Box of O'Brien\r", "Box of Cy\r"}));
}

// A page break as the last thing of the repetition parts the records: three pages, no
// blank fourth.
TEST_F(Repeats, OnePagePerRecord) {
  const TRun run = Render(
      Write(Template(P("<#each:CUST>") + P("Dear <#CUST.NAME>") + kPageBreak + P("<#end:CUST>"))),
      {"--dataset", kCust});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    const char* const names[] = {"Dear Ann", "Dear O'Brien", "Dear Cy"};
    EXPECT_NE(pages[i].find(names[i]), std::string::npos) << pages[i];
  }
}

// A section per record: each page's header names the customer of its section, the last
// one's too, whose content runs on into the section after the repetition.
TEST_F(Repeats, SectionPerRecordWithHeadersOfItsOwn) {
  const TRun run = Render(Write(Template(P("<#each:CUST>") + P("Dear <#CUST.NAME>") +
                                             P("Your orders: <#ORD.ID>", kSectionBreak) +
                                             P("<#end:CUST>") + P("Thank you"),
                                         "Customer: <#CUST.NAME>")),
                          {"--dataset", kCust, "--dataset", kOrd});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> pages = Pages();
  ASSERT_EQ(pages.size(), 3u);
  const char* const expected[][2] = {{"Customer: Ann", "Your orders: 10"},
                                     {"Customer: O'Brien", "Your orders: 20"},
                                     {"Customer: Cy", "Thank you"}};
  for (size_t i = 0; i < pages.size(); ++i) {
    for (const char* text : expected[i])
      EXPECT_NE(pages[i].find(text), std::string::npos) << text << " on page " << i + 1 << ":\n"
                                                        << pages[i];
  }
  EXPECT_EQ(pages[2].find("Customer: O'Brien"), std::string::npos) << pages[2];
}

// LibreOffice writes a change of page style as the break of a section in the paragraph
// before it: here in the each marker's paragraph (the cover's section ends there) and in the
// end marker's (the letters' section ends there). The markers go and their breaks stay:
// the cover, a page per letter (a page break parts them), and the closing page, each page
// with the header of its page style.
TEST_F(Repeats, MarkerParagraphsKeepTheSectionBreaksTheyHold) {
  const TRun run =
      Render(test::Fixture("repeat_sections.docx"), {"--dataset", kCust, "--dataset", kOrd});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> pages = Pages();
  const std::vector<std::vector<std::string>> expected = {
      {"Cover header", "Cover: our customers."},
      {"Letter header", "Dear Ann,", "your orders: 10 11"},
      {"Letter header", "Dear O'Brien,", "your orders: 20"},
      {"Letter header", "Dear Cy,", "your orders:"},
      {"Closing header", "Closing page."}};
  ASSERT_EQ(pages.size(), expected.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string lines;
    for (const std::string& line : expected[i])
      lines += line + "\n";
    EXPECT_EQ(pages[i], lines + "\n\f") << "page " << i + 1;
  }
  // No empty paragraph is left where the markers stood.
  EXPECT_EQ(Body(),
            "Cover: our customers.\rDear Ann,\ryour orders: 10 11 \x0c\rDear O'Brien,\r"
            "your orders: 20 \x0c\rDear Cy,\ryour orders: \rClosing page.\r");
}

// The text of the entry of an id in a notes part (w:footnote, w:comment), without its tags.
std::string EntryText(const std::string& part, const std::string& element, const std::string& id) {
  const std::string start = "<" + element + " w:id=\"" + id + "\"";
  const size_t at = part.find(start);
  if (at == std::string::npos)
    return "(no " + element + " " + id + ")";
  const std::string entry = part.substr(at, part.find("</" + element + ">", at) - at);
  return std::regex_replace(entry, std::regex("<[^>]*>"), "");
}

// The ids of the references of an element (w:footnoteReference) in a part, in order.
std::vector<std::string> ReferenceIds(const std::string& part, const std::string& element) {
  std::vector<std::string> ids;
  const std::regex reference("<" + element + " w:id=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), reference);
       it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1].str());
  return ids;
}

// Each repetition's footnote and comment is a note of its own filled from its record, as
// Word makes new notes for pasted copies; a bookmark stays once in the document.
TEST_F(Repeats, NotesAndCommentsOfEachRepetitionAreItsOwn) {
  const TRun run = Render(test::Fixture("repeat_notes.docx"), {"--dataset", kCust});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::map<std::string, std::string> parts = wordproc::test::Parts(ReadFile(FOut));
  const std::string& document = parts["word/document.xml"];
  std::vector<std::string> footnotes;
  for (const std::string& id : ReferenceIds(document, "w:footnoteReference"))
    footnotes.push_back(EntryText(parts["word/footnotes.xml"], "w:footnote", id));
  EXPECT_EQ(footnotes, (std::vector<std::string>{"Customer number 1.", "Customer number 2.",
                                                 "Customer number 3."}));
  std::vector<std::string> comments;
  for (const std::string& id : ReferenceIds(document, "w:commentReference"))
    comments.push_back(EntryText(parts["word/comments.xml"], "w:comment", id));
  EXPECT_EQ(comments, (std::vector<std::string>{"Call Ann", "Call O'Brien", "Call Cy"}));
  EXPECT_EQ(wordproc::test::CountOf(document, "w:name=\"greeting\""), 1u) << document;
}

TEST_F(Repeats, NumberedListsStartAgainInEachRepetition) {
  const TRun run =
      Render(Write(Template(P("<#each:CUST>") + P("<#CUST.NAME>") + P("first", kNumbered) +
                            P("second", kNumbered) + P("<#end:CUST>"))),
             {"--dataset", kCust});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The text on one line, as pdftotext puts a number and its item on lines of their own.
  std::string text;
  for (const std::string& page : Pages()) {
    for (char c : page)
      text += c == '\n' ? ' ' : c;
  }
  EXPECT_EQ(wordproc::test::CountOf(text, "1. first"), 3u) << text;
  EXPECT_EQ(wordproc::test::CountOf(text, "2. second"), 3u) << text;
  EXPECT_EQ(text.find("3."), std::string::npos) << text;
}

// Links and QR codes of a repetition's record, and a list of an HTML value beside the
// lists started anew: every list instance has an id of its own.
TEST_F(Repeats, RichValuesAndHtmlListsInRepetitions) {
  const TRun run =
      Render(Write(Template(P("<#each:CUST>") + P("<#link:CUST.URL> <#qr:CUST.NAME>") +
                            P("item", kNumbered) + P("<#end:CUST>") + P("<#html:Steps>"))),
             {"--dataset", "CUST=SELECT id, name, 'https://shop.test/c/' || id AS URL FROM cust",
              "--set", "Steps=<ol><li>alpha</li><li>beta</li></ol>"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::map<std::string, std::string> parts = wordproc::test::Parts(ReadFile(FOut));
  const std::string& rels = parts.at("word/_rels/document.xml.rels");
  for (const char* address :
       {"https://shop.test/c/1", "https://shop.test/c/2", "https://shop.test/c/3"})
    EXPECT_EQ(wordproc::test::CountOf(rels, address), 1u) << address << " in " << rels;
  const std::string& document = parts.at("word/document.xml");
  EXPECT_EQ(wordproc::test::CountOf(document, "<pic:pic"), 3u);
  // Three lists started anew and the HTML value's list, each a numbering of its own.
  std::set<std::string> ids;
  const std::string& numbering = parts.at("word/numbering.xml");
  for (size_t at = numbering.find("<w:num w:numId=\""); at != std::string::npos;
       at = numbering.find("<w:num w:numId=\"", at + 1)) {
    const size_t start = at + std::string("<w:num w:numId=\"").size();
    EXPECT_TRUE(ids.insert(numbering.substr(start, numbering.find('"', start) - start)).second)
        << numbering;
  }
  EXPECT_EQ(ids.size(), 5u) << numbering;
  std::string text;
  for (const std::string& page : Pages()) {
    for (char c : page)
      text += c == '\n' ? ' ' : c;
  }
  EXPECT_EQ(wordproc::test::CountOf(text, "1. item"), 3u) << text;
  EXPECT_NE(text.find("1. alpha"), std::string::npos) << text;
  EXPECT_NE(text.find("2. beta"), std::string::npos) << text;
}

TEST_F(Repeats, UnpairedMarkersAreProblemsAndStay) {
  struct Case {
    std::string Body;
    std::string Warning;
    std::string Report;
  } cases[] = {
      {P("A <#each:CUST><#CUST.ID>"), "repeat without its end in body: \"<#each:CUST>\"",
       "A <#each:CUST>1\r"},
      {P("B <#end:CUST>"), "end of a repeat without its start in body: \"<#end:CUST>\"",
       "B <#end:CUST>\r"},
      {P("<#each:CUST>x<#each:ORD>y<#end:CUST>z<#end:ORD>"),
       "repeats cross each other in body: \"<#end:CUST>\"",
       "<#each:CUST>x<#each:ORD>y<#end:CUST>z<#end:ORD>\r"},
      {Table({{"<#each:CUST>"}}) + P("<#end:CUST>"),
       "repeat markers share no paragraph, cell or table, nor stand alone in paragraphs in "
       "body: \"<#each:CUST> ... <#end:CUST>\"",
       "<#each:CUST>||<#end:CUST>\r"},
      {P("<#each:NOPE>n<#end:NOPE>"), "dataset is not bound in body: \"<#each:NOPE>\"",
       "<#each:NOPE>n<#end:NOPE>\r"},
  };
  for (const Case& c : cases) {
    const TRun run = Render(Write(Template(c.Body)), {"--dataset", kCust, "--strict"});
    EXPECT_EQ(run.Status, 3) << c.Warning << ": " << run.Err;
    // -q keeps warnings quiet: they show without it.
    const TRun loud =
        Merivo({"render", FFolder.File("template" + std::to_string(FTemplates) + ".docx"), "-o",
                FOut, "--force", "--db", FDatabase, "--dataset", kCust},
               FFolder);
    EXPECT_NE(loud.Err.find("merivo: warning: " + c.Warning), std::string::npos) << loud.Err;
    EXPECT_EQ(Body(), c.Report) << c.Warning;
  }
}

// Parameters come from custom values (:NAME) and from masters (:MASTER.FIELD), bound as
// values: a name with a quote selects its orders, and none names a dataset it is not.
TEST_F(Repeats, ParametersTakeCustomValuesAndMastersAsBoundValues) {
  const std::string templateFile = Write(Template(
      P("<#each:CUST>") + P("<#CUST.NAME>: <#each:ORD><#ORD.ID> <#end:ORD>") + P("<#end:CUST>")));
  const TRun run = Render(
      templateFile, {"--set", "Least=6", "--dataset", "CUST=SELECT * FROM cust WHERE name = :Who",
                     "--set", "Who=O'Brien", "--dataset",
                     "ORD=SELECT o.id FROM ord o JOIN cust c ON c.id = o.cust "
                     "WHERE c.name = :CUST.NAME AND o.amount > :Least ORDER BY o.id"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Body(), "O'Brien: 20 \r");

  std::remove(FOut.c_str());
  for (const auto& [dataset, message] : std::vector<std::pair<std::string, std::string>>{
           {"ORD=SELECT id FROM ord WHERE cust = :Nobody",
            "dataset ORD: the parameter :Nobody names no custom value"},
           {"ORD=SELECT id FROM ord WHERE cust = :NOPE.ID",
            "dataset ORD: the parameter :NOPE.ID names no bound dataset"},
           {"ORD=SELECT id FROM ord WHERE cust = :CUST.NOFIELD", "CUST has no field NOFIELD"}}) {
    const TRun failed = Render(templateFile, {"--dataset", kCust, "--dataset", dataset});
    EXPECT_EQ(failed.Status, 1) << dataset;
    EXPECT_NE(failed.Err.find(message), std::string::npos) << failed.Err;
    EXPECT_FALSE(std::ifstream(FOut).good()) << dataset;
  }
}

// In a batch, :FIELD is the driving record's field, :NAME.FIELD works on it as on any
// master, and :NAME takes a custom value.
TEST_F(Repeats, BatchDetailsTakeTheRecordAndCustomValues) {
  const std::string templateFile = Write(Template(P("<#C.NAME>: <#each:ORD><#ORD.ID> <#end:ORD>")));
  const TRun run = Merivo(
      {"batch", templateFile, "-q", "--db", FDatabase, "--each", "C=SELECT * FROM cust ORDER BY id",
       "-o", FFolder.File("out-<#C.ID>.docx"), "--set", "Least=6", "--dataset",
       "ORD=SELECT id FROM ord WHERE cust = :C.ID AND amount > :Least AND :ID > 0"},
      FFolder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const char* const expected[] = {"Ann: 11 \r", "O'Brien: 20 \r", "Cy: \r"};
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(test::Stories(FFolder.File("out-" + std::to_string(id) + ".docx"))[0],
              expected[id - 1]);
  }
}

TEST_F(Repeats, InspectListsTheRepeatsOfEachStory) {
  const std::string templateFile =
      Write(Template(P("<#each:CUST>") + Table({{"<#each:ORD><#ORD.ID>", "<#end:ORD>"}}) +
                         P("<#end:CUST>") + P("<#each:LINE><#LINE.ITEM><#end:LINE>"),
                     "<#each:CUST><#CUST.NAME><#end:CUST>"));
  const TRun run = Merivo({"inspect", templateFile, "--json"}, FFolder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const nlohmann::json findings = nlohmann::json::parse(run.Out);
  EXPECT_EQ(findings["stories"][0]["repeats"], nlohmann::json::parse(R"([
              {"dataset": "CUST", "kind": "paragraphs",
               "repeats": [{"dataset": "ORD", "kind": "rows", "repeats": []}]},
              {"dataset": "LINE", "kind": "text", "repeats": []}])"));
  EXPECT_EQ(findings["stories"][1]["story"], "header 1 (primary)");
  EXPECT_EQ(findings["stories"][1]["repeats"][0]["dataset"], "CUST");
  EXPECT_EQ(findings["datasets"], nlohmann::json::parse(R"(["ORD", "LINE", "CUST"])"));
}

}  // namespace
}  // namespace merivo
