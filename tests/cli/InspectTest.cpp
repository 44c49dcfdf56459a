/*
 * Runs the command's inspect on templates and compares what it lists, as text and as JSON, with
 * what each template holds. Templates come from the example invoice, from a document builder or
 * from hand-written XML, and those a test makes are saved in the fixture's scratch folder before
 * the command reads them. Exit status is checked along with the output: 0 for a template without
 * problems, 3 for one with problems, 1 for a file that cannot be read and 2 for wrong arguments.
 * One test also renders its template, to show that inspect and a run read it alike.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <merivo/wordproc/docx/AtomicFile.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "support/TestImages.h"

namespace merivo {
namespace {

using nlohmann::json;
using test::Merivo;
using test::Picture;
using test::TRun;

// Read in place from the source tree, so an edit to the example document can change what the first
// test has to expect.
const std::string kInvoice = std::string(MERIVO_SOURCE_DIR) + "/examples/invoice/invoice.docx";

// The text goes into the XML as it is, so callers write a tag as &lt;#Name&gt;; a bare < would
// break the part.
std::string Paragraph(const std::string& text) {
  return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// The content must be block-level and end with a paragraph, as WordprocessingML asks of a cell.
// That is why an empty paragraph follows the nested table below.
std::string Cell(const std::string& content) {
  return "<w:tc>" + content + "</w:tc>";
}

// A template of what inspect once misread: a tag left open at a paragraph's end, patterns
// that are none, two picture placeholders and one of a QR code, a tag in the title, and a marker in
// a table nested in a cell of another, whose template row is the inner table's next row.
std::string BrokenTemplate() {
  // The second cell of the template row has a faulty pattern without <# and > around it, because
  // in such a row the bare cell text is the field.
  const std::string inner =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" +
      Cell(Paragraph("&lt;#table:INNER&gt;")) + Cell(Paragraph("")) + "</w:tr><w:tr>" +
      Cell(Paragraph("NAME")) + Cell(Paragraph("NAME:#,##0.0.0")) + "</w:tr></w:tbl>";
  // The open tag ends with its paragraph, so <#Number> in the next one must still be found. Of the
  // six patterns, only Total (two decimal points) and When (no digit placeholder) are faults. The
  // second picture has its placeholder in the title instead of the description, in capitals and
  // between spaces, and still has to count.
  const std::string body =
      Paragraph("Dear &lt;#Name,") + Paragraph("welcome. Your number is &lt;#Number&gt;") +
      Paragraph(
          "&lt;#Total:#,##0.0.0&gt; &lt;#When:qq.zz&gt; &lt;#Sum:#,##0.00;(#,##0.00)&gt; "
          "&lt;#Day:d mmmm yyyy&gt; &lt;#At:hh:nn am/pm&gt; &lt;#Big:0.0E+00&gt;") +
      Picture("id=\"1\" name=\"A\" descr=\"&lt;#image:Logo&gt;\"") +
      Picture("id=\"2\" name=\"B\" title=\" &lt;#IMAGE:PRODUCT.PHOTO&gt; \"") +
      Picture("id=\"3\" name=\"C\" descr=\"&lt;#qr:ORDER.LINK&gt;\"") +
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr>" +
      Cell(Paragraph("Outer")) + Cell(inner + Paragraph("")) + "</w:tr><w:tr>" +
      Cell(Paragraph("OUTERROW")) + Cell(Paragraph("")) + "</w:tr></w:tbl>";
  std::map<std::string, std::string> parts =
      wordproc::test::TitledParts(body, "Letter to &lt;#CUSTOMER.NAME&gt;");
  // The target is relative to the word folder, so it has to match the key word/media/image1.png
  // under which the picture is stored.
  parts["word/_rels/document.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/image1.png\"/></Relationships>";
  parts["word/media/image1.png"] = test::MakePng(10, 10);
  return wordproc::test::MakeDocx(parts);
}

class Inspect : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so file names cannot clash between
  // tests.
  test::TScratchFolder Folder;
};

TEST_F(Inspect, TheExampleInvoice) {
  const TRun text = Merivo({"inspect", kInvoice}, Folder);
  ASSERT_EQ(text.Status, 0) << text.Err;
  for (const char* line : {
           "body:\n  tags: Company, InvoiceNo (5 times), InvoiceDate:d mmmm yyyy, "
           "TOTALS.SUM:#,##0.00, OPEN.N (2 times), OPEN.AMOUNT:#,##0.00, Account, Signature, "
           "CUSTOMER.ID (2 times), OPEN.FIRST\n",
           "  template table ITEMS: DESCRIPTION | QTY | PRICE:#,##0.00 | AMOUNT:#,##0.00\n",
           "  table marker UNPAID\n",
           "  condition <#OPEN.N>, with an else-part\n",
           "  numbers %N1: 3 markers\n",
           "text box 1:\n  tags: CUSTOMER.NAME, CUSTOMER.STREET, CUSTOMER.CITY, customer.country\n",
           "data pool (in body):\n  TOTALS: SELECT COALESCE(SUM(qty * price), 0) AS SUM FROM "
           "items WHERE invoice_id = <#InvoiceNo>\n  OPEN: SELECT",
           "\n  UNPAID: SELECT id AS \"Invoice\"",
           "datasets expected: CUSTOMER, ITEMS\nproblems: none\n",
       }) {
    // Each entry is looked for as a piece of the output, so lines between the entries are not
    // checked here.
    EXPECT_NE(text.Out.find(line), std::string::npos) << line << "\nin\n" << text.Out;
  }

  const TRun run = Merivo({"inspect", kInvoice, "--json"}, Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const json result = json::parse(run.Out);
  // TOTALS, OPEN and UNPAID are missing because the data pool defines them; only datasets that
  // must come from outside are expected. The tag customer.country adds no second entry beside
  // CUSTOMER, so case does not matter.
  EXPECT_EQ(result["datasets"], json({"CUSTOMER", "ITEMS"}));
  EXPECT_EQ(result["problems"], json::array());
  // Must be an ASSERT: indexing a const json array past its end is undefined, so the test has to
  // stop here if entries are missing.
  ASSERT_EQ(result["pool"].size(), 3u);
  EXPECT_EQ(result["pool"][0],
            json({{"name", "TOTALS"},
                  {"sql",
                   "SELECT COALESCE(SUM(qty * price), 0) AS SUM FROM items WHERE "
                   "invoice_id = <#InvoiceNo>"}}));
  EXPECT_EQ(result["pool"][1]["name"], "OPEN");
  EXPECT_EQ(result["pool"][2]["name"], "UNPAID");
  ASSERT_EQ(result["stories"].size(), 2u);
  const json& body = result["stories"][0];
  EXPECT_EQ(body["story"], "body");
  // The JSON gives a count even when it is 1, where the text leaves it out, and has no pattern key
  // for a tag without one.
  EXPECT_EQ(body["tags"][1], json({{"name", "InvoiceNo"}, {"count", 5}}));
  EXPECT_EQ(body["tags"][3], json({{"name", "TOTALS.SUM"}, {"count", 1}, {"pattern", "#,##0.00"}}));
  EXPECT_EQ(body["markers"], json::parse(R"([{"dataset": "UNPAID", "count": 1}])"));
  EXPECT_EQ(body["tables"], json::parse(R"([{"dataset": "ITEMS", "cells": [
      {"field": "DESCRIPTION"}, {"field": "QTY"}, {"field": "PRICE", "format": "#,##0.00"},
      {"field": "AMOUNT", "format": "#,##0.00"}]}])"));
  EXPECT_EQ(body["conditions"],
            json::parse(R"([{"condition": "<#OPEN.N>", "else": true, "depth": 0}])"));
  EXPECT_EQ(body["enumerators"], json::parse(R"([{"group": 1, "count": 3}])"));
  EXPECT_EQ(result["stories"][1]["story"], "text box 1");
  EXPECT_EQ(result["stories"][1]["tags"][3], json({{"name", "customer.country"}, {"count", 1}}));
}

TEST_F(Inspect, ATemplateWithEveryProblem) {
  const std::string tpl = Folder.File("faults.docx");
  // In the pool, A uses B, which is defined after it, and C has no </DS> before the pool ends. In
  // the body, "then" without its percent sign is no %THEN, and neither %IF is ever closed.
  test::SaveTemplate(test::TTestDocument()
                         .Text("%IF <#N>%THENyes%ELSEno")
                         .Text("%IF 1 then")
                         .TextBox("<DataPool><DS:A>SELECT <#B.ID></DS><DS:B>SELECT 1</DS>"
                                  "<DS:C>SELECT 2</DataPool>")
                         .Text("Dear <#Name"),
                     tpl);
  // Arrays compare in order, so this also fixes the sequence: body before text box, and the open
  // tag before the conditions. Each condition is reported once, the second for its %THEN although
  // it lacks %ENDIF too. Paragraph ends appear as spaces in the quoted text.
  const json expected = json::parse(R"([
      {"story": "body", "problem": "tag prefix without its postfix", "text": "<#Name"},
      {"story": "body", "problem": "condition without %ENDIF",
       "text": "%IF <#N>%THENyes%ELSEno %IF 1 then  Dear <#Name"},
      {"story": "body", "problem": "condition without %THEN", "text": "%IF 1 then  Dear <#Name"},
      {"story": "text box 1", "problem": "pool entry without its end", "text": "<DS:C>SELECT 2"},
      {"story": "text box 1", "problem": "pool entry uses a later entry", "text": "<#B.ID>"}])");

  const TRun run = Merivo({"inspect", tpl, "--json"}, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_EQ(json::parse(run.Out)["problems"], expected) << run.Out;

  const TRun text = Merivo({"inspect", tpl}, Folder);
  EXPECT_EQ(text.Status, 3) << text.Err;
  EXPECT_NE(text.Out.find("problems:\n"
                          "  tag prefix without its postfix in body: \"<#Name\"\n"
                          "  condition without %ENDIF in body: \"%IF <#N>%THENyes%ELSEno %IF 1 "
                          "then  Dear <#Name\"\n"),
            std::string::npos)
      << text.Out;
  EXPECT_NE(text.Out.find("  pool entry uses a later entry in text box 1: \"<#B.ID>\"\n"),
            std::string::npos)
      << text.Out;
  // Problems belong to the result and go to standard output, so standard error stays empty even
  // with status 3.
  EXPECT_EQ(text.Err, "");
}

TEST_F(Inspect, BlocksStandUnderTheBlocksTheyAreIn) {
  const std::string tpl = Folder.File("blocks.docx");
  // The inner condition has an unclosed quote, so it cannot be parsed, yet its blocks are still
  // well nested. The %ELSE belongs to the inner block, not the outer one.
  test::SaveTemplate(
      test::TTestDocument().Text("%IF <#A> > 1%THEN%IF <#B> = 'x%THENb%ELSEc%ENDIF%ENDIF"), tpl);
  const TRun run = Merivo({"inspect", tpl}, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  // Each level of nesting indents by two more spaces, matching depth 0 and 1 in the JSON.
  EXPECT_NE(run.Out.find("  condition <#A> > 1, without an else-part\n"
                         "    condition <#B> = 'x, with an else-part\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("problems:\n  condition does not parse in body: \"<#B> = 'x\"\n"),
            std::string::npos)
      << run.Out;
  const json conditions = json::parse(Merivo({"inspect", tpl, "--json"}, Folder).Out);
  EXPECT_EQ(conditions["stories"][0]["conditions"][1],
            json({{"condition", "<#B> = 'x"}, {"else", true}, {"depth", 1}}));
}

// Inspect reads tags, patterns, placeholders, properties and template tables as a run
// meets them, and lists what a run would trip over as problems.
TEST_F(Inspect, ABrokenTemplateIsReadAsARunReadsIt) {
  const std::string tpl = Folder.File("broken.docx");
  wordproc::WriteFileAtomically(tpl, BrokenTemplate());

  const TRun text = Merivo({"inspect", tpl}, Folder);
  EXPECT_EQ(text.Status, 3) << text.Err;
  // The whole output is compared, so what is absent counts too: the open tag is not among the
  // tags, and OUTERROW makes no template table. Datasets stand in order of first use; Logo has no
  // dot and so adds none, while qr:ORDER.LINK adds ORDER.
  EXPECT_EQ(text.Out,
            "body:\n"
            "  tags: Number, Total:#,##0.0.0, When:qq.zz, Sum:#,##0.00;(#,##0.00), "
            "Day:d mmmm yyyy, At:hh:nn am/pm, Big:0.0E+00\n"
            "  picture placeholders: Logo, PRODUCT.PHOTO, qr:ORDER.LINK\n"
            "  template table INNER: NAME | NAME:#,##0.0.0\n"
            "document properties:\n"
            "  tags: CUSTOMER.NAME\n"
            "datasets expected: PRODUCT, ORDER, INNER, CUSTOMER\n"
            "problems:\n"
            "  tag prefix without its postfix in body: \"<#Name,\"\n"
            "  pattern is not valid (two decimal points) in body: \"<#Total:#,##0.0.0>\"\n"
            "  pattern is not valid (no digit placeholder) in body: \"<#When:qq.zz>\"\n"
            "  pattern is not valid (two decimal points) in body: \"NAME:#,##0.0.0\"\n");

  const TRun run = Merivo({"inspect", tpl, "--json"}, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  const json result = json::parse(run.Out);
  EXPECT_EQ(result["stories"][0]["placeholders"], json::parse(R"([
      {"name": "Logo", "count": 1}, {"name": "PRODUCT.PHOTO", "count": 1},
      {"name": "qr:ORDER.LINK", "count": 1}])"));
  EXPECT_EQ(result["stories"][1]["story"], "document properties");
  EXPECT_EQ(result["problems"][0], json({{"story", "body"},
                                         {"problem", "tag prefix without its postfix"},
                                         {"text", "<#Name,"}}));

  // A run fills the tag after the open one, and the inner table from its own next row.
  const std::string database = test::MakeDatabase(
      Folder, "inner.db", "CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('Ann'), ('Bob');");
  const std::string out = Folder.File("out.docx");
  // Only Number and INNER get values. The run must still succeed, although inspect ended with
  // status 3 for the same template.
  const TRun render = Merivo({"render", tpl, "-o", out, "--db", database, "--set", "Number=42",
                              "--dataset", "INNER=SELECT name FROM t ORDER BY name"},
                             Folder);
  ASSERT_EQ(render.Status, 0) << render.Err;
  const std::string body = test::Stories(out)[0];
  // In a story's text \r ends a paragraph and \a ends a cell. The open tag stays as written, and
  // the next paragraph is filled.
  EXPECT_NE(body.find("Dear <#Name,\rwelcome. Your number is 42\r"), std::string::npos) << body;
  EXPECT_NE(body.find("Ann\a"), std::string::npos) << body;
  EXPECT_NE(body.find("Bob\a"), std::string::npos) << body;
  // The outer table's second row survives as plain text, which shows that the marker did not take
  // it for its template row.
  EXPECT_NE(body.find("OUTERROW\a"), std::string::npos) << body;
}

TEST_F(Inspect, ExitStatusWhenItCannotRead) {
  // This file exists but is no zip archive, so it fails on its content, unlike the missing file in
  // the first case.
  const std::string notDocx = Folder.File("notes.docx");
  std::FILE* file = std::fopen(notDocx.c_str(), "wb");
  std::fputs("plain text", file);
  std::fclose(file);
  // Message is only a part of what standard error must hold; for the unreadable file the path is
  // enough.
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;
  } cases[] = {
      {{"inspect", Folder.File("none.docx")},
       1,
       "Template " + Folder.File("none.docx") + " not found!"},
      {{"inspect", notDocx}, 1, notDocx},
      {{"inspect"}, 2, "Run 'merivo inspect --help'"},
      {{"inspect", kInvoice, "--steps", "values"}, 2, "Run 'merivo inspect --help'"},
  };
  for (const auto& c : cases) {
    const TRun run = Merivo(c.Args, Folder);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // Nothing may reach standard output on failure, so a caller never takes a partial listing for
    // a result.
    EXPECT_EQ(run.Out, "");
  }
}

}  // namespace
}  // namespace merivo
