// Small templates, each showing one way a report could look done without being so, run
// through the command: what the finished document holds, and what LibreOffice makes of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>

#include <merivo/wordproc/docx/Office.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"

namespace merivo {
namespace {

using test::Output;
using test::ReadFile;
using wordproc::test::DocumentXml;
using wordproc::test::MakeDocx;
using wordproc::test::Parts;

std::string Paragraph(const std::string& content, const std::string& props = "") {
  return "<w:p>" + props + content + "</w:p>";
}

std::string Text(const std::string& text) {
  return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

std::string Run(const std::string& content) {
  return "<w:r>" + content + "</w:r>";
}

const std::string kPageBreak = Run("<w:br w:type=\"page\"/>");
const std::string kDateField = Run("<w:fldChar w:fldCharType=\"begin\"/>") +
                               Run("<w:instrText> DATE \\@ \"yyyy\" </w:instrText>") +
                               Run("<w:fldChar w:fldCharType=\"separate\"/>") + Text("1999") +
                               Run("<w:fldChar w:fldCharType=\"end\"/>");
const std::string kFootnote = Run("<w:footnoteReference w:id=\"2\"/>");

std::string Cell(const std::string& content) {
  return "<w:tc>" + content + "</w:tc>";
}

std::string Table(const std::string& rows, const std::string& grid = "<w:tblGrid/>") {
  return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>" + grid + rows + "</w:tbl>";
}

// A template of the body content with a footnote (id 2, "The footnote.") ready for it.
std::string Template(const std::string& body) {
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  return MakeDocx({
      {"word/_rels/document.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rIdN\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/footnotes\" Target=\"footnotes.xml\"/></Relationships>"},
      {"word/footnotes.xml",
       "<w:footnotes " + w +
           "><w:footnote w:type=\"separator\" w:id=\"0\"><w:p><w:r><w:separator/></w:r></w:p>"
           "</w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"1\"><w:p><w:r>"
           "<w:continuationSeparator/></w:r></w:p></w:footnote><w:footnote w:id=\"2\"><w:p>"
           "<w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> The footnote.</w:t>"
           "</w:r></w:p></w:footnote></w:footnotes>"},
      {"word/document.xml", DocumentXml(body)},
  });
}

std::string ThisYear() {
  const std::time_t now = std::time(nullptr);
  return std::to_string(std::localtime(&now)->tm_year + 1900);
}

struct TFidelityCase {
  const char* Name;
  std::string Body;
  std::vector<std::string> Args;             // after render TEMPLATE -o OUT --db DB
  std::string Story;                         // the body of the report; its start when Partly
  std::vector<std::string> InXml, NotInXml;  // of the report's word/document.xml
  int Pages;                                 // of the PDF; 0: not counted
  std::vector<std::string> InPdf, NotInPdf;  // of its text
  bool Partly = false;
  int64_t LeastColumnTwips = 0;  // of every grid column of the report
};

// The widths of the grid columns of a document's tables.
std::vector<int64_t> GridColumns(const std::string& xml) {
  std::vector<int64_t> widths;
  const std::string column = "<w:gridCol w:w=\"";
  for (size_t at = xml.find(column); at != std::string::npos; at = xml.find(column, at + 1))
    widths.push_back(std::stoll(xml.substr(at + column.size())));
  return widths;
}

void PrintTo(const TFidelityCase& c, std::ostream* os) {
  *os << c.Name;
}

class FidelityTest : public ::testing::TestWithParam<TFidelityCase> {
 protected:
  test::TScratchFolder FFolder;
};

TEST_P(FidelityTest, TheReportHoldsWhatItShows) {
  const TFidelityCase& c = GetParam();
  const std::string templateFile = FFolder.File("template.docx");
  std::ofstream(templateFile, std::ios::binary) << Template(c.Body);
  const std::string out = FFolder.File("report.docx");
  std::vector<std::string> args = {
      "render", templateFile, "-o", out, "-q", "--db", test::MakeShopDatabase(FFolder)};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  const test::TRun run = test::Merivo(args, FFolder);
  ASSERT_EQ(run.Status, 0) << run.Err;

  const std::string story = test::Stories(out)[0];
  if (c.Partly) {
    EXPECT_EQ(story.substr(0, c.Story.size()), c.Story);
  } else {
    EXPECT_EQ(story, c.Story);
  }
  const std::string xml = Parts(ReadFile(out))["word/document.xml"];
  for (const std::string& part : c.InXml)
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  for (const std::string& part : c.NotInXml)
    EXPECT_EQ(xml.find(part), std::string::npos) << part << "\n" << xml;
  for (const int64_t width : GridColumns(xml))
    EXPECT_GE(width, c.LeastColumnTwips) << xml;

  const std::string pdf = wordproc::ConvertWithOffice(out, "pdf", FFolder.Path(), "the check", out);
  if (c.Pages > 0) {
    EXPECT_NE(Output("pdfinfo " + test::Quote(pdf))
                  .find("Pages:           " + std::to_string(c.Pages) + "\n"),
              std::string::npos);
  }
  const std::string text = Output("pdftotext -layout " + test::Quote(pdf) + " -");
  for (const std::string& part : c.InPdf)
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  for (const std::string& part : c.NotInPdf)
    EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
}

const std::string kNumbered =
    "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";

INSTANTIATE_TEST_SUITE_P(
    Points, FidelityTest,
    ::testing::Values(
        // A page break goes with the part of a block that goes.
        TFidelityCase{"page break",
                      Paragraph(Text("A %IF 0%THENgone") + kPageBreak + Text("too%ELSEkept%ENDIF")),
                      {},
                      "A kept\r",
                      {},
                      {"w:type=\"page\""},
                      1,
                      {"A kept"},
                      {"gone", "too"}},
        // So do a field and a footnote: the date and the note are printed no more.
        TFidelityCase{
            "field and footnote gone",
            Paragraph(Text("B %IF 1%THENshown%ELSE") + kDateField + kFootnote + Text("%ENDIF")),
            {},
            "B shown\r",
            {},
            {"fldChar", "footnoteReference"},
            1,
            {"B shown"},
            {ThisYear(), "1999", "The footnote."}},
        // ... and stay with the part that stays.
        TFidelityCase{
            "field and footnote kept",
            Paragraph(Text("C %IF 0%THENhidden%ELSE") + kDateField + kFootnote + Text("%ENDIF")),
            {},
            "C \x13"
            "1999\x15\x02\r",
            {"fldChar", "footnoteReference"},
            {},
            1,
            {ThisYear(), "The footnote."},
            {"hidden"}},
        // A tag over a no-break hyphen keeps it in its name.
        TFidelityCase{
            "no-break hyphen",
            Paragraph(Text("Dear &lt;#First") + Run("<w:noBreakHyphen/>") + Text("Name&gt;")),
            {"--set", "First\u2011Name=Ada"},
            "Dear Ada\r",
            {},
            {"noBreakHyphen"},
            1,
            {"Dear Ada"},
            {}},
        // Positions count characters: numbers and blocks after text of several bytes.
        TFidelityCase{"characters of several bytes",
                      Paragraph(Text("Grüße &lt;#Who&gt;, %IF 1%THENja%ELSEnein%ENDIF %N1Sä")),
                      {"--set", "Who=Jürgen"},
                      "Grüße Jürgen, ja 1ä\r",
                      {},
                      {},
                      1,
                      {"Grüße Jürgen, ja 1ä"},
                      {}},
        // A tag from the second paragraph of a cell into the next cell, blanked: only its
        // text goes, the cells stay and keep the rest of theirs.
        TFidelityCase{"tag over a cell end",
                      Table("<w:tr>" + Cell(Paragraph(Text("c1")) + Paragraph(Text("x &lt;#B"))) +
                            Cell(Paragraph(Text("y&gt; c2"))) + "</w:tr>") +
                          Paragraph(Text("after")),
                      {"--unfilled", "blank"},
                      "c1\rx \x07 c2\x07\x07"
                      "after\r",
                      {},
                      {},
                      1,
                      {"c1", "c2"},
                      {"<#B"}},
        // Content controls around rows, an empty grid and no page setup stay so.
        TFidelityCase{
            "structure left alone",
            Table("<w:sdt><w:sdtPr><w:alias w:val=\"Rows\"/></w:sdtPr><w:sdtContent>"
                  "<w:tr>" +
                  Cell(Paragraph(Text("row &lt;#N&gt;"))) + "</w:tr></w:sdtContent></w:sdt>") +
                Paragraph(""),
            {"--set", "N=1"},
            "row 1\x07\x07\r",
            {"<w:tblGrid/><w:sdt><w:sdtPr><w:alias w:val=\"Rows\"/></w:sdtPr>"},
            {"w:sectPr", "<w:gridCol"},
            1,
            {"row 1"},
            {}},
        // A block without ELSE ends at its own ENDIF.
        TFidelityCase{"block without ELSE",
                      Paragraph(Text("A %IF 0%THENx%ENDIF end")) + Paragraph(Text("B keep me")) +
                          Paragraph(Text("C %IF 0%THENy%ELSEz%ENDIF end")),
                      {},
                      "A  end\rB keep me\rC z end\r",
                      {},
                      {},
                      1,
                      {"B keep me", "C z end"},
                      {}},
        // Lines and table rows that held nothing but a block's markers, or all of what went,
        // go with it; the numbered items of a line that stays keep their numbers.
        TFidelityCase{
            "lines and rows of their own",
            Paragraph(Text("before")) + Paragraph(Text("%IF &lt;#X&gt;%THEN")) +
                Paragraph(Text("Item shown"), kNumbered) + Paragraph(Text("%ELSE")) +
                Paragraph(Text("Item hidden"), kNumbered) + Paragraph(Text("%ENDIF")) +
                Table("<w:tr>" + Cell(Paragraph(Text("%IF &lt;#X&gt;%THEN"))) +
                      Cell(Paragraph("")) + "</w:tr><w:tr>" + Cell(Paragraph(Text("row"))) +
                      Cell(Paragraph(Text("kept"))) + "</w:tr><w:tr>" +
                      Cell(Paragraph(Text("%ENDIF"))) + Cell(Paragraph("")) + "</w:tr>") +
                Paragraph(Text("after")),
            {"--set", "X=1"},
            "before\rItem shown\rrow\akept\a\aafter\r",
            {"<w:numId w:val=\"1\"/>"},
            {"%IF", "%ELSE", "%ENDIF", "hidden"},
            1,
            {"before", "Item shown", "row", "kept", "after"},
            {"hidden", "%"}},
        // A number at a paragraph's end keeps the paragraph end.
        TFidelityCase{"number at a paragraph end",
                      Paragraph(Text("Item %N1")) + Paragraph(Text("Next")),
                      {},
                      "Item 1\rNext\r",
                      {},
                      {},
                      1,
                      {"Item 1"},
                      {"Item 1Next"}},
        // A template table in a cell of another table is filled, the outer one stays.
        TFidelityCase{"template table in a cell",
                      Table("<w:tr>" + Cell(Paragraph(Text("Outer"))) +
                            Cell(Table("<w:tr>" + Cell(Paragraph(Text("&lt;#table:ITEMS&gt;"))) +
                                       Cell(Paragraph("")) + "</w:tr><w:tr>" +
                                       Cell(Paragraph(Text("DESCRIPTION"))) +
                                       Cell(Paragraph(Text("QTY"))) + "</w:tr>") +
                                 Paragraph("")) +
                            "</w:tr>") +
                          Paragraph(""),
                      {"--dataset",
                       "ITEMS=SELECT description, qty FROM items WHERE invoice_id = 1001 "
                       "ORDER BY position LIMIT 2"},
                      "Outer\x07Rye flour, 25 kg sack\x07"
                      "12\x07\x07",
                      {},
                      {},
                      1,
                      {"Outer", "Rye flour"},
                      {"DESCRIPTION", "table:"},
                      true},
        // A value of two lines stays in its numbered paragraph, as a line break.
        TFidelityCase{
            "value of two lines",
            Paragraph(Text("&lt;#CUST.ADDRESS&gt;"), kNumbered) +
                Paragraph(Text("next"), kNumbered),
            {"--dataset", "CUST=SELECT 'Storgata 12' || char(13, 10) || '0155 Oslo' AS ADDRESS"},
            "Storgata 12\v0155 Oslo\rnext\r",
            {"Storgata 12</w:t><w:br/><w:t>0155 Oslo"},
            {},
            1,
            {"Storgata 12", "0155 Oslo"},
            {}},
        // HTML and Markdown blocks after text split its paragraph: the text before keeps its
        // own formatting (no bullet, no heading), the text after follows them, and a tag at
        // the paragraph's end leaves no empty paragraph behind.
        TFidelityCase{"blocks after text",
                      Paragraph(Text("Steps: &lt;#md:L&gt;")) + Paragraph(Text("Next")) +
                          Paragraph(Text("Says &lt;#html:H&gt; then")),
                      {"--set", "L=# Plan\n\n* one\n* two", "--set", "H=<p>p1</p><p>p2</p>"},
                      "Steps: \rPlan\rone\rtwo\rNext\rSays \rp1\rp2\r then\r",
                      {"<w:p><w:r><w:t xml:space=\"preserve\">Steps: </w:t></w:r></w:p>"},
                      {"<w:p></w:p>"},
                      1,
                      {"Steps:", "Plan", "Says", "p2"},
                      {"Steps: Plan", "Says p1"}},
        // What an HTML table holds outside its cells (its caption, text between its rows)
        // stands before it, as browsers show it.
        TFidelityCase{"HTML table's caption",
                      Paragraph(Text("&lt;#html:T&gt;")),
                      {"--set",
                       "T=<table><caption>Prices</caption><tr><td>a</td></tr>in EUR<tr><td>1</td>"
                       "</tr></table><table>none yet</table>"},
                      "Prices\rin EUR\ra\a\a1\a\anone yet\r",
                      {},
                      {},
                      1,
                      {"Prices", "in EUR", "none yet"},
                      {}},
        // A pasted table gives every column room for its caption.
        TFidelityCase{"narrow column of a pasted table",
                      Paragraph(Text("&lt;#table:WIDE&gt;")),
                      {"--dataset",
                       "WIDE=SELECT 1 AS id, name, street, city, country, name AS company, "
                       "street AS address FROM customers ORDER BY id LIMIT 1"},
                      "id\x07",
                      {"<w:gridCol"},
                      {},
                      1,
                      {"id"},
                      {},
                      true,
                      576}));

}  // namespace
}  // namespace merivo
