/*
 * Checks how values are written by the pattern that follows a colon in a tag or template cell,
 * such as <#Total:0.00>, and what happens when value and pattern do not go together. The fixture
 * binds datasets to the report, saves a document as a .docx template, parses it and compares the
 * resulting body, the problems reported and the SQL the pool ran. Values, datasets and steps have
 * to be set before Run, because Run parses at once. Two tests without the fixture call
 * PatternProblem and FillTagsInText directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/data/PatternTags.h>
#include <merivo/data/ValuePatterns.h>
#include "merivo/data/SQLiteDatabase.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/SavedTemplate.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::TTestDocument;

// One row of each kind of field, and one of NULLs.
const char* const kValues =
    "CREATE TABLE V (I INTEGER, R REAL, C CURRENCY, D DATE, T DATETIME, S VARCHAR(20),"
    " NUM VARCHAR(20), ISO VARCHAR(20), Z INTEGER);"
    "INSERT INTO V VALUES (1234, 17433.578, 1234.5, '2026-11-01', '2026-11-01 14:05:00', 'abc',"
    " '12.5', '2026-03-04', NULL);"
    "CREATE TABLE ITEMS (NAME VARCHAR(20), PRICE REAL, DAY DATE);"
    "INSERT INTO ITEMS VALUES ('bolt', 1200.5, '2026-01-31'), ('nut', 0.25, '2026-02-01');";

// Whole report runs on .docx templates made by the test, with the pool's queries run on
// a real SQLite database.
class PatternsTest : public ::testing::Test {
 protected:
  // Puts a dataset in the report's list under the name that tags use before the full stop, as V in
  // <#V.I:0>.
  void Bind(const std::string& name, const std::string& sql) {
    auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
    item->SetDsName(name);
    item->Dataset = FDatabase.Open(sql);
  }

  // Parses the document with the report as it is set up at that moment. Queries are appended to
  // FQueries before they are opened, so a query that fails is still listed, and a test that runs
  // more than once has to clear the list itself.
  void Run(const TTestDocument& document) {
    FReport.SetOnNeedSQL([this](TObject*, std::string sql, TDataSet*& result) {
      FQueries.push_back(sql);
      result = FDatabase.Open(sql);
    });
    const std::string path = FFolder.File("template.docx");
    test::SaveTemplate(document, path);
    FReport.SetFilename(path);
    FReport.Parse();
  }

  // The quotes of the problems of the run that are values that do not fit.
  std::vector<std::string> Misfits() const {
    std::vector<std::string> quotes;
    for (const TWRProblem& problem : FReport.Problems()) {
      if (problem.Problem == std::string(kValueDoesNotFit))
        quotes.push_back(problem.Text);
    }
    return quotes;
  }

  std::string Body() const { return BodyText(FReport.WordDoc()); }

  // Members are destroyed in reverse order, so the database and the Word scope outlive FReport,
  // whose list items point to datasets opened from this database.
  TSQLiteDatabase FDatabase{kValues};
  test::TDocxWordScope FWord;
  test::TScratchFolder FFolder;
  TMerivo FReport{nullptr};
  std::vector<std::string> FQueries;
};

TEST_F(PatternsTest, FieldTypesByPatterns) {
  struct Case {
    const char* tag;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"<#V.I:#,##0.00>", "1,234.00"},
      {"<#V.I:0>", "1234"},
      {"<#V.R:0.00>", "17433.58"},
      {"<#V.R:#,##0.0>", "17,433.6"},
      {"<#v.c:#,##0.00>", "1,234.50"},
      {"<#V.D:dd.mm.yyyy>", "01.11.2026"},
      {"<#V.D:dddd d mmmm yyyy>", "Sunday 1 November 2026"},
      {"<#V.T:yyyy-mm-dd hh:nn>", "2026-11-01 14:05"},
      {"<#V.T:h:nn am/pm>", "2:05 pm"},
      {"<#V.NUM:0.00>", "12.50"},         // text that reads as a number
      {"<#V.ISO:dd.mm.yy>", "04.03.26"},  // text in ISO 8601
      {"<#V.Z:0.00>", ""},                // NULL
      {"<#V.I:>", "1234"},                // an empty pattern is none
      {"<#V.I>", "1234"},
      {"<#V.S:0.00>", "abc"},         // does not fit: shown as it is
      {"<#V.D:0.00>", "2026-11-01"},  // a date under a number pattern
      {"<#V.I:dd.mm.yyyy>", "1234"},  // a number under a date pattern
      {"<#V.NOPE:0.00>", "<#V.NOPE:0.00>"},
  };
  // The cases share one document with a bar after each tag, so an empty result such as that of
  // NULL still has its own place between two bars.
  std::string text;
  std::string expected;
  for (const Case& c : cases) {
    text += std::string(c.tag) + "|";
    expected += std::string(c.shown) + "|";
  }
  Bind("V", "SELECT * FROM V");
  FReport.SetSteps({rs10_CustTagValues, rs20_DatasetList});
  Run(TTestDocument().Text(text));
  EXPECT_EQ(Body(), expected + "\r");
  EXPECT_EQ(Misfits(),
            (std::vector<std::string>{"<#V.S:0.00>", "<#V.D:0.00>", "<#V.I:dd.mm.yyyy>"}));
  // Counting the problems shows that NULL, the empty pattern and the unknown field NOPE report
  // nothing.
  EXPECT_EQ(FReport.Problems().size(), 3u);
}

TEST_F(PatternsTest, CustomValuesAreReadByTheirPattern) {
  // table and image get values here, so their tags stay in the document because of their names and
  // not for want of a value.
  FReport.CustTagValues().SetText(
      "Total=17433.578\nStatementDate=2026-11-01\nStamp=2026-11-01T14:05\nWord=abc\n"
      "table=1\nimage=2\n");
  FReport.SetSteps({rs10_CustTagValues});
  // Names match in any case, as statementdate does. The open <#Un must not swallow the tag after
  // it: <#Total:0.0> still becomes 17433.6.
  Run(TTestDocument().Text(
      "<#Total:#,##0.00> <#statementdate:dd.mm.yyyy> <#Stamp:hh:nn> <#Word:0.00> <#Total> "
      "<#table:0> <#image:0> <#Unknown:0.00> <#Un <#Total:0.0> <#Total:0.00"));
  // The keywords table and image name no value; a tag without its postfix is none.
  EXPECT_EQ(Body(),
            "17,433.58 01.11.2026 14:05 abc 17433.578 <#table:0> <#image:0> <#Unknown:0.00> "
            "<#Un 17433.6 <#Total:0.00\r");
  EXPECT_EQ(Misfits(), (std::vector<std::string>{"<#Word:0.00>"}));
}

TEST_F(PatternsTest, WithoutAPostfixThereAreNoPatterns) {
  FReport.Marks().Prefix = "[";
  FReport.Marks().Postfix = "";
  FReport.CustTagValues().SetText("Total=5\n");
  FReport.SetSteps({rs10_CustTagValues});
  // With an empty postfix nothing marks where a pattern would end, so only [Total is replaced and
  // :0.00 stays as plain text, giving 5:0.00.
  Run(TTestDocument().Text("[Total:0.00 and [Total"));
  EXPECT_EQ(Body(), "5:0.00 and 5\r");
}

TEST_F(PatternsTest, PoolResultTagsInTheDocumentAndInLaterQueries) {
  FReport.CustTagValues().SetText("From=2026-01-01 00:00\n");
  FReport.SetSteps({rs10_CustTagValues, rs20_DatasetList, rs40_DataPool});
  // A query may use the results of an earlier one. TOTALS yields 1200.5 + 0.25 = 1200.75 and
  // 2026-01-31; the pattern 0 rounds the sum to 1201 for the query of LATER, where only nut has a
  // later day, so N is 1. The tags in the body stand before the pool and are still filled from it.
  Run(TTestDocument().Text(
      "Sum: <#TOTALS.SUM:#,##0.00>, first day <#TOTALS.FIRST:d mmm yyyy>, <#LATER.N>\r"
      "<DataPool><DS:TOTALS>SELECT SUM(PRICE) AS SUM, MIN(DAY) AS FIRST FROM ITEMS WHERE DAY >= "
      "'<#From:yyyy-mm-dd>'</DS>"
      "<DS:LATER>SELECT COUNT(*) AS N FROM ITEMS WHERE PRICE < <#TOTALS.SUM:0> AND DAY > "
      "'<#TOTALS.FIRST:yyyy-mm-dd>'</DS></DataPool>"));
  EXPECT_EQ(FQueries,
            (std::vector<std::string>{
                "SELECT SUM(PRICE) AS SUM, MIN(DAY) AS FIRST FROM ITEMS WHERE DAY >= '2026-01-01'",
                "SELECT COUNT(*) AS N FROM ITEMS WHERE PRICE < 1201 AND DAY > '2026-01-31'"}));
  // MIN over a DATE column is text to SQLite: read as ISO 8601 under a date pattern.
  EXPECT_EQ(Body(), "Sum: 1,200.75, first day 31 Jan 2026, 1\r\r");
  EXPECT_TRUE(FReport.Problems().empty());
}

TEST_F(PatternsTest, TemplateCellsFormatDatesByDatePatterns) {
  Bind("ITEMS", "SELECT NAME, PRICE, DAY, '2026-05-06' AS ISO FROM ITEMS ORDER BY DAY");
  FReport.SetSteps({rs20_DatasetList, rs30_FillTables});
  // Cells name field and pattern without tag marks. Their row is repeated for each record, while
  // the row with the table tag disappears. In the result \a ends a cell and also a row. 0.25 under
  // 0.0 is shown as 0.3, rounded away from zero.
  Run(TTestDocument().Table({{"<#table:ITEMS>", "", "", "", ""},
                             {"NAME", "DAY:dd.mm.yyyy", "ISO:d mmm yy", "DAY:0", "PRICE:0.0"}}));
  // A number pattern on a date field formats its day number, as before.
  EXPECT_EQ(Body(),
            "bolt\a31.01.2026\a6 May 26\a46053\a1200.5\a\a"
            "nut\a01.02.2026\a6 May 26\a46054\a0.3\a\a\r");
}

TEST_F(PatternsTest, ALocaleWritesItsSeparatorsAndNamesInTheDocumentOnly) {
  FReport.CustTagValues().SetText("Total=-1234567.505\nDay=2026-11-02\nBig=98765432109876\n");
  Bind("V", "SELECT * FROM V");
  Bind("ITEMS", "SELECT NAME, PRICE, DAY FROM ITEMS ORDER BY DAY");
  // In a pattern the comma and the point are fixed signs for thousands and decimals; the locale
  // only chooses what is written for them.
  const TTestDocument document =
      TTestDocument()
          .Text(
              "<#Total:#,##0.00>|<#Big:#,##0>|<#V.R:0.0>|<#V.C:#,##0.00;(#,##0.00)>|"
              "<#Day:dddd d. mmmm yyyy>|<#V.D:ddd d mmm>|<#LATER.N>\r"
              "<DataPool><DS:LATER>SELECT COUNT(*) AS N FROM ITEMS WHERE PRICE < "
              "<#Total:0.00> + <#V.R:0.0> + 20000</DS></DataPool>")
          .Table({{"<#table:ITEMS>", "", ""}, {"NAME", "PRICE:#,##0.00", "DAY:d mmmm"}});
  const struct {
    const char* locale;
    std::string text;
    std::string cells;
  } cases[] = {
      {"de-DE",
       "-1.234.567,51|98.765.432.109.876|17433,6|1.234,50|Montag 2. November 2026|So. 1 Nov.|0",
       "bolt\a1.200,50\a31 Januar\a\anut\a0,25\a1 Februar"},
      {"fr_FR",
       "-1\u202F234\u202F567,51|98\u202F765\u202F432\u202F109\u202F876|17433,6|1\u202F234,50|"
       "lundi 2. novembre 2026|dim. 1 nov.|0",
       "bolt\a1\u202F200,50\a31 janvier\a\anut\a0,25\a1 février"},
      {"", "-1,234,567.51|98,765,432,109,876|17433.6|1,234.50|Monday 2. November 2026|Sun 1 Nov|0",
       "bolt\a1,200.50\a31 January\a\anut\a0.25\a1 February"},
  };
  for (const auto& c : cases) {
    // The report and its bound datasets serve all three runs, so the recorded queries are cleared
    // first. The empty locale comes last and has to bring back the default separators and names
    // after the French ones.
    FQueries.clear();
    FReport.SetLocale(c.locale);
    Run(document);
    // LATER counts prices below -1234567.51 + 17433.6 + 20000 = -1197133.91, hence the 0 at the
    // end of each text. The second \r is the paragraph the pool left empty.
    EXPECT_EQ(Body(), c.text + "\r\r" + c.cells + "\a\a\r") << c.locale;
    // The pool's queries keep the notation the databases read.
    EXPECT_EQ(FQueries, (std::vector<std::string>{"SELECT COUNT(*) AS N FROM ITEMS WHERE PRICE < "
                                                  "-1234567.51 + 17433.6 + 20000"}))
        << c.locale;
    EXPECT_TRUE(FReport.Problems().empty()) << c.locale;
    FReport.Reset();
  }
}

TEST_F(PatternsTest, PatternsThatCannotBeOneAreProblemsAndShowTheValue) {
  FReport.CustTagValues().SetText("Total=1234.5\n");
  Bind("V", "SELECT * FROM V");
  Bind("ITEMS", "SELECT NAME, PRICE FROM ITEMS ORDER BY NAME");
  Run(TTestDocument()
          .Text("<#Total:#,##0.0.0> <#V.R:#.##0,00> <#V.D:dd 'of mm> <#Total:qq.zz> "
                "<#V.D:yyyy-mm-ddThh:nn>")
          .Table({{"<#table:ITEMS>", ""}, {"NAME", "PRICE:0.0.0"}}));
  EXPECT_EQ(Body(),
            "1234.5 17433.578 2026-11-01 1234.5 2026-11-01\rbolt\a1200.5\a\anut\a0.25\a\a\r");
  std::vector<std::string> problems;
  for (const TWRProblem& problem : FReport.Problems())
    problems.push_back(problem.Problem + " | " + problem.Text);
  // Problems come in the order of the steps, not of the text: custom values, then dataset tags,
  // then table cells. That puts <#Total:qq.zz> before <#V.R:#.##0,00>. The PRICE cell is reported
  // once although it is filled for two records.
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "pattern is not valid (two decimal points), value shown as it is | "
                "<#Total:#,##0.0.0>",
                "pattern is not valid (no digit placeholder), value shown as it is | "
                "<#Total:qq.zz>",
                "pattern is not valid (a thousands separator after the decimal point), value "
                "shown as it is | <#V.R:#.##0,00>",
                "pattern is not valid (a quote is not closed), value shown as it is | "
                "<#V.D:dd 'of mm>",
                "pattern is not valid (T is not a date or time specifier), value shown as it is | "
                "<#V.D:yyyy-mm-ddThh:nn>",
                "pattern is not valid (two decimal points), value shown as it is | PRICE:0.0.0",
            }));
}

TEST_F(PatternsTest, AnUnknownLocaleIsRefusedAndTheOneBeforeKept) {
  FReport.SetLocale("de-DE");
  // The refused name must leave both the locale and its separators untouched, so a caller that
  // catches the exception goes on in German.
  EXPECT_THROW(FReport.SetLocale("xx-YY"), Exception);
  EXPECT_EQ(FReport.Locale(), "de-DE");
  EXPECT_EQ(FReport.FormatSettings().DecimalSeparator, ",");
  FReport.SetLocale("");
  EXPECT_EQ(FReport.FormatSettings().DecimalSeparator, ".");
}

// A pattern is judged as its formatter reads it: what it would refuse, or show as text in
// place of the value (a number pattern without a digit placeholder, a date pattern with
// letters that are no specifier), is a problem naming why.
TEST(PatternProblemTest, PatternsAreThoseOfTheirFormatter) {
  // Decimal points are counted within a section: 0.00;(0.00);'zero' passes with two in all, while
  // 0.0;0.0.0 fails on its second section. Plain letters are allowed beside digit placeholders, as
  // in 0.00 kg, but dd.qq reads as a date pattern, where a letter that is no specifier is a fault.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#,##0.00", ""},
      {"0.00;(0.00);'zero'", ""},
      {"0.0E+00", ""},
      {"'No. '000", ""},
      {"#,##0.00 \"EUR\"", ""},
      {"0%", ""},
      {"0.00 kg", ""},
      {"dd.mm.yyyy", ""},
      {"d mmmm yyyy hh:nn am/pm", ""},
      {"'week of' d mmm", ""},
      {"h:n:s A/P", ""},
      {"#,##0.0.0", "two decimal points"},
      {"0.0;0.0.0", "two decimal points"},
      {"#.##0,00", "a thousands separator after the decimal point"},
      {"0;0;0;0", "more than three sections"},
      {"'open", "a quote is not closed"},
      {"qq.zz", "no digit placeholder"},
      {"abc", "no digit placeholder"},
      {"-", "no digit placeholder"},
      {"dd.qq", "q is not a date or time specifier"},
      {"yyyy-mm-dd t", "t is not a date or time specifier"},
  };
  for (const auto& [pattern, fault] : cases) {
    EXPECT_EQ(PatternProblem(pattern), fault.empty() ? "" : "pattern is not valid (" + fault + ")")
        << pattern;
  }
}

// The document's properties take tags with patterns through the same text routine.
TEST(FillTagsInTextTest, FillsTheTagsItIsGivenValuesFor) {
  // The callback gets the text between tag start and postfix, pattern included. Returning nullopt
  // leaves the tag in place, and a returned value is trimmed before it goes in.
  const TTagFill fill = [](const std::string& inner) -> std::optional<std::string> {
    if (inner == "Total:0.00")
      return " 5.00 ";
    return std::nullopt;
  };
  struct Case {
    const char* text;
    const char* filled;
  };
  // The innermost start counts: in <#<#Total:0.00> the first <# stays as text and the rest becomes
  // 5.00.
  const Case cases[] = {
      {"Sum <#Total:0.00>, again <#Total:0.00>.", "Sum 5.00, again 5.00."},
      {"<#Other:0.00> <#Total:0.00>", "<#Other:0.00> 5.00"},
      {"<#<#Total:0.00>", "<#5.00"},
      {"<#Total:0.00", "<#Total:0.00"},
      {"no tags", "no tags"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillTagsInText(c.text, "<#", ">", fill), c.filled) << c.text;
  EXPECT_EQ(FillTagsInText("<#t.Total:0.00>", "<#T.", ">", fill), "5.00");  // case ignored
  // Without a postfix nothing is taken for a tag, so the text comes back unchanged.
  EXPECT_EQ(FillTagsInText("<#Total:0.00", "<#", "", fill), "<#Total:0.00");
}

}  // namespace
}  // namespace merivo
