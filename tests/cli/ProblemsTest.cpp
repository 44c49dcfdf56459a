/*
 * Checks how the command reports what goes wrong inside a template: each problem is a warning on
 * standard error and is counted in the closing summary, yet the report is still written. Without
 * --strict such a run ends with status 0, with it the status is 3. The tests build a small
 * template, run the command on it with and without options that fill its tags, and compare status,
 * messages and text. They also check that -q empties standard error without changing the status.
 */
#include <gtest/gtest.h>

#include <merivo/wordproc/docx/AtomicFile.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "support/TestImages.h"

namespace merivo {
namespace {

using test::Merivo;
using test::TRun;

class RunProblems : public ::testing::Test {
 protected:
  // Writes to the same file name on each call, so a new template replaces the one before it and a
  // test must finish its runs on one before making the next.
  std::string Template(const test::TTestDocument& document) {
    const std::string fileName = Folder.File("template.docx");
    test::SaveTemplate(document, fileName);
    return fileName;
  }

  test::TScratchFolder Folder;
};

TEST_F(RunProblems, AreWarningsThatCountForStrict) {
  const std::string database = test::MakeShopDatabase(Folder);
  const std::string out = Folder.File("out.docx");
  // Each case is built to raise exactly one problem, since the summary is checked for that count.
  // Options holds what the case needs to get as far as its problem, such as a database, or a QR
  // value of 3000 bytes where the largest QR code holds 2953.
  struct Case {
    test::TTestDocument Document;
    std::vector<std::string> Options;
    std::string Warning;
    std::string Report;  // what the report holds all the same
  } cases[] = {
      {test::TTestDocument().Text("%IF x%THENyes%ELSEno%ENDIF"),
       {},
       "condition is not a comparison, a number, True or False in body: \"x\"",
       "CONDITION ERROR-x..yes%ELSEno%ENDIF"},
      {test::TTestDocument().Text("%IF 1 and"),
       {},
       "condition without %THEN in body: \"%IF 1 and\"",
       "1 and"},
      {test::TTestDocument().Text("%IF 1%THENyes%ELSEno"),
       {},
       "condition without %ENDIF in body: \"%IF 1%THENyes%ELSEno\"",
       "yesno"},
      {test::TTestDocument().Table({{"<#table:ITEMS>", ""}, {"DESCRIPTION", "COLOUR"}}),
       {"--db", database, "--dataset",
        "ITEMS=SELECT description FROM items WHERE invoice_id = 1001 AND position = 1"},
       "template cell names no field of its dataset in body: \"COLOUR\"",
       "COLOUR"},
      {test::TTestDocument().TextBox("Dear <#CUSTOMR.NAME>"),
       {},
       "dataset is not bound in text box 1: \"<#CUSTOMR.NAME>\"",
       "Dear <#CUSTOMR.NAME>"},
      {test::TTestDocument().Text("Visit <#link:Site>"),
       {"--set", "Site=javascript:alert(1)"},
       "link address javascript:alert(1) (value Site) is not an http, https or mailto address "
       "in body: \"<#link:Site>\"",
       "Visit <#link:Site>"},
      {test::TTestDocument().Text("Pay <#qr:Code>"),
       {"--set", "Code=" + std::string(3000, 'x')},
       "QR code value Code is too long for a QR code in body: \"<#qr:Code>\"",
       "Pay <#qr:Code>"},
      {test::TTestDocument().Text("Sum <#Total:#,##0.0.0>"),
       {"--set", "Total=1234.5"},
       "pattern is not valid (two decimal points), value shown as it is in body: "
       "\"<#Total:#,##0.0.0>\"",
       "Sum 1234.5"},
      {test::TTestDocument().Text("Visit <#link:CUSTOMR.URL>"),
       {},
       "dataset is not bound in body: \"<#link:CUSTOMR.URL>\"",
       "Visit <#link:CUSTOMR.URL>"},
      {test::TTestDocument().Text(
           "<DataPool><DS:NONE>SELECT name FROM customers WHERE id = 0</DS></DataPool>"
           "Dear <#NONE.NAME>"),
       {"--db", database},
       "pool query returned no record, its fields stay unfilled in body: "
       "\"<DS:NONE>SELECT name FROM customers WHERE id = 0\"",
       "Dear <#NONE.NAME>"},
  };
  for (const Case& c : cases) {
    const std::string tpl = Template(c.Document);
    // Both rounds use the same template and output. The second finds the report of the first in
    // place, hence --force.
    for (const bool strict : {false, true}) {
      std::vector<std::string> args = {"render", tpl, "-o", out, "--force"};
      args.insert(args.end(), c.Options.begin(), c.Options.end());
      if (strict)
        args.push_back("--strict");
      const TRun run = Merivo(args, Folder);
      // Strictness may change only the status: the warning, the count and the report below are
      // expected in both rounds.
      EXPECT_EQ(run.Status, strict ? 3 : 0) << run.Err;
      EXPECT_NE(run.Err.find("merivo: warning: " + c.Warning + "\n"), std::string::npos) << run.Err;
      // The comma before and the line end after pin the number, so a count such as 11 or a plural
      // does not match.
      EXPECT_NE(run.Err.find(", 1 problem\n"), std::string::npos) << run.Err;
      const std::vector<std::string> stories = test::Stories(out);
      // In the text box case the text is not in the body, so the last story is the one searched;
      // for a template with nothing but a body, that is the body.
      EXPECT_NE(stories.back().find(c.Report), std::string::npos) << stories.back();
    }
  }
}

// A placeholder picture and a hyperlink of the template hold their tags outside the text:
// when nothing fills them, the report would look done with a placeholder image and a link
// to nowhere, so each is a problem.
TEST_F(RunProblems, TagsOfPlaceholdersAndHyperlinksThatNothingFilled) {
  // The common start of the relationship types; /image and /hyperlink are added to it below.
  const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string tpl = Folder.File("objects.docx");
  // The tags are stored as the format needs them: the picture's description has <#qr:Pay> with XML
  // entities, and the link's target has <#SHOP.URL> with its angle brackets as %3C and %3E. The
  // warnings are expected to show both in readable form. The hyperlink in the body finds its
  // target through rId9, so the two ids must stay the same.
  wordproc::WriteFileAtomically(
      tpl,
      wordproc::test::MakeDocx(
          {{"word/document.xml",
            wordproc::test::DocumentXml(
                test::Picture("id=\"1\" name=\"A\" descr=\"&lt;#qr:Pay&gt;\"") +
                "<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>our site</w:t></w:r>"
                "</w:hyperlink></w:p>")},
           {"word/_rels/document.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "relationships\"><Relationship Id=\"rId5\" Type=\"" +
                office + "/image\" Target=\"media/image1.png\"/><Relationship Id=\"rId9\" Type=\"" +
                office +
                "/hyperlink\" Target=\"%3C#SHOP.URL%3E\" TargetMode=\"External\"/>"
                "</Relationships>"},
           {"word/media/image1.png", test::MakePng(10, 10)}}));
  const std::string out = Folder.File("objects-out.docx");
  // Nothing is bound here, so both tags stay unfilled, and --strict turns the two problems into
  // status 3.
  const TRun bare = Merivo({"render", tpl, "-o", out, "--strict"}, Folder);
  EXPECT_EQ(bare.Status, 3) << bare.Err;
  for (const char* warning :
       {"merivo: warning: tag of a picture placeholder was not filled, its picture stays in "
        "body: \"<#qr:Pay>\"\n",
        "merivo: warning: tag of a hyperlink's address was not filled, the address stays in "
        "body: \"hyperlink to <#SHOP.URL>\"\n",
        ", 2 problems\n"})
    EXPECT_NE(bare.Err.find(warning), std::string::npos) << warning << "\n" << bare.Err;

  // Filled, neither is a problem.
  const TRun filled =
      Merivo({"render", tpl, "-o", out, "--force", "--strict", "--set", "Pay=42", "--db",
              ":memory:", "--dataset", "SHOP=SELECT 'https://shop.example/' AS URL"},
             Folder);
  // SHOP is a SELECT without a table on an in-memory SQLite database, enough to give the link an
  // address. Status 0 under --strict means that no problem was counted.
  EXPECT_EQ(filled.Status, 0) << filled.Err;
  EXPECT_NE(filled.Err.find(", 0 problems\n"), std::string::npos) << filled.Err;
}

TEST_F(RunProblems, QuietRunsSayNothingButStrictStillCounts) {
  // A problem of the run, and a tag nothing filled.
  for (const char* text : {"%IF x%THENyes%ELSEno%ENDIF", "Dear <#Nobody>"}) {
    const std::string tpl = Template(test::TTestDocument().Text(text));
    for (const bool strict : {false, true}) {
      std::vector<std::string> args = {"render", tpl,      "-o", Folder.File("out.docx"),
                                       "-q",     "--force"};
      if (strict)
        args.push_back("--strict");
      const TRun run = Merivo(args, Folder);
      // With -q the status is the only sign of a problem, so a script that wants both silence and
      // a check has to add --strict.
      EXPECT_EQ(run.Status, strict ? 3 : 0) << text;
      EXPECT_EQ(run.Err, "") << text;
    }
  }
}

}  // namespace
}  // namespace merivo
