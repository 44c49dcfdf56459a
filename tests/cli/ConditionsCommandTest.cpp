/*
 * Runs the merivo command on templates that hold %IF blocks and compares the text of the document
 * it saves. Each test builds its template in a scratch folder, renders it, then checks the exit
 * status, the messages and the first entry of Stories, which is the text of the body. The first
 * test puts a whole table of conditions into one template and renders it once, so a row is traced
 * by the number at the start of its paragraph. The later tests look at what goes from the document
 * around a block: lines, table rows, nested blocks, blocks with a marker missing and blocks in
 * repeated content.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

// The values of the table below, from a JSON file as a host writes them.
const char* const kValues = R"({
  "BAL": "120.50", "ZERO": "0.00", "HALF": "0.5", "NEG": -3, "BIG": "2e3",
  "PAID": true, "UNPAID": false, "TOTAL": 150, "COUNTRY": "NO", "CITY": "New York",
  "NOTE": null, "QUOTED": "it's \"quoted\"", "OPS": "a AND b", "LESS": "<", "THEN": "%THEN",
  "PAREN": "(1", "DAY": "2026-11-01", "WHEN": "2026-11-01 14:05", "DUE": "2026-10-31"
})";

// Condition is the bare text put between "%IF " and "%THEN"; it must hold no paragraph mark, since
// one row has to come out as one paragraph.
struct TConditionCase {
  std::string Condition;
  std::string Result;  // "yes", "no", or what stands in place of the block
};

// Follows the %THEN of each row. A failed condition replaces only the text up to and including
// %THEN, so the error rows expect this tail back with its markers in it. It has to stand above
// kCases, whose initializers read it.
const std::string kYesNo = "yes%ELSEno%ENDIF";

// A row's place is its number in the document, so rows can be added anywhere. Some rows are there
// for a reading that must not happen: as dates, 2026-11-01 would be later than 2026-9-30, but as
// text "1" sorts before "9", and "no" is expected. The last row shows that the error text quotes
// at most 80 characters of the condition.
const std::vector<TConditionCase> kCases = {
    // A lone operand: a number above 0, True or False.
    {"<#BAL>", "yes"},
    {"<#ZERO>", "no"},
    {"<#HALF>", "yes"},
    {"<#NEG>", "no"},
    {"<#BIG>", "yes"},
    {"<#PAID>", "yes"},
    {"<#UNPAID>", "no"},
    // Each comparison, numbers compared as numbers.
    {"<#TOTAL> > 100", "yes"},
    {"<#TOTAL> >= 150", "yes"},
    {"<#TOTAL> < 150", "no"},
    {"<#TOTAL> <= 149.99", "no"},
    {"<#TOTAL> = 150.0", "yes"},
    {"<#TOTAL> <> 150", "no"},
    {"<#TOTAL> != 151", "yes"},
    {"<#BAL>>100", "yes"},
    {"<#PAID> = true", "yes"},
    // Text, letter case counting; bare text keeps its blanks.
    {"<#COUNTRY> = 'NO'", "yes"},
    {"<#COUNTRY> = \"no\"", "no"},
    {"<#CITY> = 'New York'", "yes"},
    {"New York = 'New York'", "yes"},
    {"<#CITY> < 'Oslo'", "yes"},
    // Dates and date-times.
    {"<#DAY> > 2026-10-31", "yes"},
    {"<#WHEN> > <#DAY>", "yes"},
    {"<#DAY> = 2026-11-01 00:00", "yes"},
    {"<#DAY> < <#DUE>", "no"},
    {"<#DAY> > 2026-9-30", "no"},
    // AND, OR, NOT and parentheses: comparisons, then NOT, then AND, then OR.
    {"<#TOTAL> > 100 AND <#COUNTRY> = 'NO'", "yes"},
    {"<#TOTAL> > 200 or <#COUNTRY> = 'NO'", "yes"},
    {"NOT <#TOTAL> > 200", "yes"},
    {"not (<#TOTAL> > 100 AND <#COUNTRY> = 'SE')", "yes"},
    {"<#TOTAL> > 200 OR <#COUNTRY> = 'NO' AND <#BAL> < 0", "no"},
    {"(<#TOTAL> > 200 OR <#COUNTRY> = 'NO') AND <#BAL> > 0", "yes"},
    {"NOT <#UNPAID>", "yes"},
    // A value is one operand whatever it holds.
    {"<#QUOTED> = <#QUOTED>", "yes"},
    {"'<#QUOTED>' = 'it''s \"quoted\"'", "yes"},
    {"<#OPS> = 'a AND b'", "yes"},
    {"<#LESS> = '<'", "yes"},
    {"<#THEN> <> ''", "yes"},
    {"<#PAREN> = '(1'", "yes"},
    {"<#NOTE> <> ''", "no"},
    {"<#NOTE> = ''", "yes"},
    {"<#CITY> <> ''", "yes"},
    // What is no expression or comes to no truth value shows its error text.
    {"<#TOTAL> >> 3", "CONDITION ERROR-150 >> 3.." + kYesNo},
    {"<#COUNTRY> = 'NO", "CONDITION ERROR-NO = 'NO.." + kYesNo},
    {"<#NOTE>", "CONDITION ERROR-.." + kYesNo},
    {"<#CITY>", "CONDITION ERROR-New York.." + kYesNo},
    {"<#TOTAL> 3", "CONDITION ERROR-150 3.." + kYesNo},
    // The conditions of the blocks' first form.
    {"2", "yes"},
    {"0", "no"},
    {"-3", "no"},
    {" 7 ", "yes"},
    {"x", "CONDITION ERROR-x.." + kYesNo},
    {"", "CONDITION ERROR-.." + kYesNo},
    {std::string(100, 'q'), "CONDITION ERROR-" + std::string(80, 'q') + ".." + kYesNo},
};

// Splits at paragraph marks. getline gives no extra entry after a closing mark, so "a\r\rb\r"
// becomes "a", "" and "b": empty paragraphs inside count, the end of the text does not.
std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> paragraphs;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line, '\r');)
    paragraphs.push_back(line);
  return paragraphs;
}

// One run serves the whole table, which also shows that a failing condition does not disturb the
// blocks after it.
TEST(ConditionsCommand, ConditionsCompareCombineAndKeepValuesWhole) {
  TScratchFolder folder;
  const std::string values = folder.File("values.json");
  // The unnamed stream is closed at the end of this statement, so the values are on disk before
  // the command reads them.
  std::ofstream(values) << kValues;
  std::string text;
  int errors = 0;
  for (size_t i = 0; i < kCases.size(); ++i) {
    // The mark goes before each row but the first, so no empty paragraph shifts the numbering. Row
    // 0 becomes "0: %IF <#BAL>%THENyes%ELSEno%ENDIF" and should come out as "0: yes".
    text += (i ? "\r" : "") + std::to_string(i) + ": %IF " + kCases[i].Condition + "%THEN" + kYesNo;
    // rfind from position 0 can match only at the start, and the result adds 1 or 0. With the
    // table as it stands the sum is 8, so the command must report "8 problems".
    errors += kCases[i].Result.rfind("CONDITION ERROR-", 0) == 0;
  }
  const std::string tpl = folder.File("conditions.docx");
  SaveTemplate(TTestDocument().Text(text), tpl);
  const std::string out = folder.File("out.docx");

  const TRun run = Merivo({"render", tpl, "-o", out, "--values", values, "--strict"}, folder);
  // With --strict the problems turn the status into 3, but the document is still written, and the
  // checks below read it.
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_NE(run.Err.find(std::to_string(errors) + " problems"), std::string::npos) << run.Err;
  const std::vector<std::string> paragraphs = Paragraphs(Stories(out)[0]);
  // Has to stop the test when it fails, because the loop indexes paragraphs by row.
  ASSERT_EQ(paragraphs.size(), kCases.size());
  for (size_t i = 0; i < kCases.size(); ++i)
    EXPECT_EQ(paragraphs[i], std::to_string(i) + ": " + kCases[i].Result) << kCases[i].Condition;
}

// Values are NAME=VALUE pairs, each passed with its own --set. Body is the whole text expected,
// marks included, so a leftover empty line or row shows as a difference.
struct TBlocksCase {
  const char* Name;
  TTestDocument Document;
  std::vector<std::string> Values;
  std::string Body;
};

// Nesting, parts that go with the blocks inside them, and paragraphs and table rows that
// held nothing but what went.
TEST(ConditionsCommand, BlocksNestAndLeaveNoEmptyLinesOrRows) {
  // Both markers have a paragraph to themselves. With X=1 only those two paragraphs go; with X=0
  // the one between them goes as well.
  const std::string lines = "before\r%IF <#X>%THEN\rtext\r%ENDIF\rafter";
  // An exclamation mark tells an else-part from a then-part. A=1, B=1, C=0 gives "a(b(!c))"; with
  // B=0 the result is "a(!b)" whatever C holds, as C's block lies in the part that went.
  const std::string deep =
      "%IF <#A>%THENa(%IF <#B>%THENb(%IF <#C>%THENc%ELSE!c%ENDIF)%ELSE!b%ENDIF)%ELSE!a%ENDIF";
  // The block opens in the first cell and closes in the third, so hiding it empties the cell
  // between them too, and then the whole row goes.
  const TTestDocument::TRows row = {{"%IF <#X>%THENsecret", "middle", "1%ENDIF"},
                                    {"keep", "me", "too"}};
  // The marker rows must go whether the block is shown or hidden. The second cell of the %IF row
  // holds a blank, which does not keep the row.
  const TTestDocument::TRows rowsOfTheirOwn = {
      {"head", ""}, {"%IF <#X>%THEN", " "}, {"data", "row"}, {"%ENDIF", ""}, {"foot", ""}};
  // In the expected text \r ends a paragraph, \a ends a cell and one more \a ends a row:
  // "keep\ame\atoo\a\a" is one row of three cells. A row goes only when all its cells are empty,
  // so "\ay\a\a" keeps an emptied first cell beside "y".
  const std::vector<TBlocksCase> cases = {
      {"lines, shown", TTestDocument().Text(lines), {"X=1"}, "before\rtext\rafter\r"},
      {"lines, hidden", TTestDocument().Text(lines), {"X=0"}, "before\rafter\r"},
      {"lines with an else-part",
       TTestDocument().Text("A\r%IF <#X>%THEN\rB\r%ELSE\rC\r%ENDIF\rD"),
       {"X=0"},
       "A\rC\rD\r"},
      {"lines at the end", TTestDocument().Text("A\r%IF <#X>%THEN\rB\r%ENDIF"), {"X=1"}, "A\rB\r"},
      {"a line that all goes",
       TTestDocument().Text("A\r%IF <#X>%THENnote%ENDIF\rB"),
       {"X=0"},
       "A\rB\r"},
      {"in running text",
       TTestDocument().Text("Dear %IF <#X>%THENMr%ELSEMs%ENDIF Smith"),
       {"X=0"},
       "Dear Ms Smith\r"},
      {"three deep", TTestDocument().Text(deep), {"A=1", "B=1", "C=0"}, "a(b(!c))\r"},
      {"three deep, the middle hidden",
       TTestDocument().Text(deep),
       {"A=1", "B=0", "C=1"},
       "a(!b)\r"},
      // The inner block goes whole with the part: its condition is never read.
      {"inside a part that goes",
       TTestDocument().Text("%IF <#X>%THEN%IF x%THENbad%ENDIF gone%ELSEkept%ENDIF"),
       {"X=0"},
       "kept\r"},
      {"a row, hidden", TTestDocument().Table(row), {"X=0"}, "keep\ame\atoo\a\a\r"},
      {"a row, shown",
       TTestDocument().Table(row),
       {"X=1"},
       "secret\amiddle\a1\a\akeep\ame\atoo\a\a\r"},
      {"rows of their own, shown",
       TTestDocument().Table(rowsOfTheirOwn),
       {"X=1"},
       "head\a\a\adata\arow\a\afoot\a\a\a\r"},
      {"rows of their own, hidden",
       TTestDocument().Table(rowsOfTheirOwn),
       {"X=0"},
       "head\a\a\afoot\a\a\a\r"},
      {"a table inside a part that goes",
       TTestDocument()
           .Text("before\r%IF <#X>%THEN")
           .Table({{"a", "b"}, {"c", "d"}})
           .Text("%ENDIF\rafter"),
       {"X=0"},
       "before\rafter\r"},
      {"a table inside a part that stays",
       TTestDocument()
           .Text("before\r%IF <#X>%THEN")
           .Table({{"a", "b"}, {"c", "d"}})
           .Text("%ENDIF\rafter"),
       {"X=1"},
       "before\ra\ab\a\ac\ad\a\aafter\r"},
      {"a first cell that all goes",
       TTestDocument().Text("before").Table({{"%IF <#X>%THENx%ENDIF", "y"}}),
       {"X=0"},
       "before\r\ay\a\a\r"},
      {"in a cell",
       TTestDocument().Table({{"Total: %IF <#X>%THENpaid%ELSEdue%ENDIF", "x"}}),
       {"X=0"},
       "Total: due\ax\a\a\r"},
  };
  TScratchFolder folder;
  const std::string tpl = folder.File("blocks.docx");
  const std::string out = folder.File("out.docx");
  // The cases share one template name and one output name, which is why the arguments below need
  // --force.
  for (const TBlocksCase& c : cases) {
    SaveTemplate(c.Document, tpl);
    std::vector<std::string> args = {"render", tpl, "-o", out, "--force", "--strict"};
    for (const std::string& value : c.Values) {
      args.push_back("--set");
      args.push_back(value);
    }
    const TRun run = Merivo(args, folder);
    // Status 0 under --strict also means that no problem was counted. The case with "%IF x" in a
    // hidden part depends on this, since x alone is a condition error.
    EXPECT_EQ(run.Status, 0) << c.Name << "\n" << run.Err;
    EXPECT_EQ(Stories(out)[0], c.Body) << c.Name;
  }
}

// Four blocks, two of them broken. The first has no %ENDIF and must not borrow the second's; the
// third has no %THEN and must not borrow the fourth's.
TEST(ConditionsCommand, ABlockWithoutItsMarkersIsAProblemAndTakesNoOtherBlocksMarkers) {
  TScratchFolder folder;
  const std::string tpl = folder.File("blocks.docx");
  const std::string out = folder.File("out.docx");
  SaveTemplate(TTestDocument().Text("%IF <#X>%THENa\rlater %IF 0%THENb%ELSEc%ENDIF, "
                                    "%IF 1 yes%ELSEno%ENDIF %IF 0%THENd%ELSEe%ENDIF"),
               tpl);
  // --strict may change the exit status only; the warnings and the document must be the same in
  // both rounds.
  for (const bool strict : {false, true}) {
    std::vector<std::string> args = {"render", tpl, "-o", out, "--force", "--set", "X=0"};
    if (strict)
      args.push_back("--strict");
    const TRun run = Merivo(args, folder);
    EXPECT_EQ(run.Status, strict ? 3 : 0) << run.Err;
    // The quoted block already has its value filled in (X became 0), shows the paragraph mark as a
    // blank and is cut after 80 characters.
    EXPECT_NE(run.Err.find("merivo: warning: condition without %ENDIF in body: \"%IF 0%THENa "
                           "later %IF 0%THENb%ELSEc%ENDIF, %IF 1 yes%ELSEno%ENDIF %IF 0%THENd%EL..."
                           "\"\n"),
              std::string::npos)
        << run.Err;
    // This quote is under the limit, so it runs to the end of the text without dots.
    EXPECT_NE(run.Err.find("merivo: warning: condition without %THEN in body: \"%IF 1 "
                           "yes%ELSEno%ENDIF %IF 0%THENd%ELSEe%ENDIF\"\n"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find(", 2 problems\n"), std::string::npos) << run.Err;
    // The block without %ENDIF keeps its then-part; the later blocks are their own.
    EXPECT_EQ(Stories(out)[0], "a\rlater c, 1 yes%ELSEno%ENDIF e\r");
  }
}

// Inside repeated content, each copy's blocks are worked out with its own record's values,
// and a repeated row that all goes for a record goes.
TEST(ConditionsCommand, BlocksWorkPerRecordOfRepeatedContent) {
  TScratchFolder folder;
  // Bob's name holds block markers. They come from a value, so they must be printed as they are
  // and not start a block.
  const std::string database =
      MakeDatabase(folder, "c.db",
                   "CREATE TABLE c (id INTEGER, name TEXT);"
                   "INSERT INTO c VALUES (1, 'Ann'), (2, 'Bob %IF 0%THEN'), (3, 'Cy');");
  const std::string tpl = folder.File("each.docx");
  // The condition is false only for id 1. In the text that picks the else-part, "small Ann"; in
  // the table there is no else-part, so Ann's row ends up empty and goes.
  SaveTemplate(TTestDocument()
                   .Text("List:\r<#each:C>\r%IF <#C.ID> > 1%THEN\rbig <#C.NAME>\r"
                         "%ELSE\rsmall <#C.NAME>\r%ENDIF\r<#end:C>\rend")
                   .Table({{"head", "h"},
                           {"<#each:C>%IF <#C.ID> > 1%THEN<#C.NAME>", "<#C.ID>%ENDIF<#end:C>"},
                           {"foot", "f"}}),
               tpl);
  const std::string out = folder.File("out.docx");
  const TRun run = Merivo({"render", tpl, "-o", out, "--db", database, "--dataset",
                           "C=SELECT * FROM c ORDER BY id", "--strict"},
                          folder);
  // Under --strict this also shows that the markers in Bob's name were not reported as a broken
  // condition.
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(out)[0],
            "List:\rsmall Ann\rbig Bob %IF 0%THEN\rbig Cy\rend\r"
            "head\ah\a\aBob %IF 0%THEN\a2\a\aCy\a3\a\afoot\af\a\a\r");
}

}  // namespace
}  // namespace merivo::test
