/*
 * Builds small Word documents in code, has InspectTemplate read them and compares its findings
 * with lists of expected lines. The fixture's Inspect saves a document to a scratch file and
 * inspects that file under the given marks. Lines then turns the findings into text, so one vector
 * comparison covers names, counts and order at once. The parameterized cases put different texts
 * into a document body, while the separate tests look at template tables, other marks, the parts
 * of a larger document and a file that does not exist.
 */
#include <merivo/inspect/Inspection.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <merivo/datasets/MemDataSet.h>
#include "merivo/support/DocxWord.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

// The findings as short lines, one per finding, so that cases can list what they expect.
std::vector<std::string> Lines(const TTemplateFindings& findings) {
  // The order here is the order every expected list must follow, whatever the order in the
  // document: for each story its tags, markers, tables, conditions and enumerator groups, then the
  // pool, the datasets and last the problems. A condition that stands before a tag in the text is
  // thus still listed after it.
  std::vector<std::string> lines;
  for (const TStoryFindings& story : findings.Stories) {
    const std::string in = story.Story + ": ";
    for (const TTagFinding& tag : story.Tags) {
      // The pattern part is left out when it is empty, so <#Items.Price> gives "tag Items.Price
      // x1" and <#Items.Price:0.00> gives "tag Items.Price pattern 0.00 x1".
      lines.push_back(in + "tag " + tag.Name +
                      (tag.Pattern.empty() ? "" : " pattern " + tag.Pattern) + " x" +
                      std::to_string(tag.Count));
    }
    for (const TMarkerFinding& marker : story.Markers)
      lines.push_back(in + "marker " + marker.Dataset + " x" + std::to_string(marker.Count));
    for (const TTableFinding& table : story.Tables) {
      std::string cells;
      // The bar is written even without a format, which keeps name and format apart: a cell NAME
      // shows as [NAME|] and an empty cell with format * as [|*]. A table without cells ends after
      // its dataset.
      for (const TTemplateCell& cell : table.Cells)
        cells += " [" + cell.Name + "|" + cell.Format + "]";
      lines.push_back(in + "table " + table.Dataset + cells);
    }
    // Depth is the number of blocks around this one and is left out at 0. In %IF 1%THEN%IF
    // 0%THENa%ELSE%IF 2%THENb and so on, the block 1 has no depth shown, 0 shows "in 1" and 2
    // shows "in 2", although it stands in an else-part.
    for (const TConditionFinding& condition : story.Conditions)
      lines.push_back(in + "condition " + condition.Condition + (condition.Else ? " else" : "") +
                      (condition.Depth ? " in " + std::to_string(condition.Depth) : ""));
    // One line per group, not per marker: %N1S, %n1+ and %N12 all begin with the digit 1 and give
    // "numbers 1 x3".
    for (const TEnumeratorFinding& group : story.Enumerators)
      lines.push_back(in + "numbers " + std::to_string(group.Group) + " x" +
                      std::to_string(group.Count));
  }
  for (const TPoolFinding& entry : findings.Pool)
    lines.push_back("pool in " + findings.PoolStory + ": " + entry.Name + ": " + entry.Sql);
  // All datasets share one line, and there is no such line when the list is empty. The pool case
  // relies on that: its tags b.X and A.Y name only entries of the pool itself, and it expects no
  // datasets line.
  std::string datasets;
  for (const std::string& dataset : findings.Datasets)
    datasets += " " + dataset;
  if (!datasets.empty())
    lines.push_back("datasets:" + datasets);
  // Problems come after everything else, each with its own story name, since they are kept for the
  // whole template and not per story.
  for (const TWRProblem& problem : findings.Problems)
    lines.push_back(problem.Story + ": " + problem.Problem + ": " + problem.Text);
  return lines;
}

// Members are built in the order they are declared and destroyed in reverse, so the Word scope is
// there before the scratch folder and lasts until the folder is gone.
class InspectionTest : public ::testing::Test {
 protected:
  TTemplateFindings Inspect(const TTestDocument& document, const std::string& prefix = "<#",
                            const std::string& postfix = ">") {
    // The count goes up before it is used, so the first file of a test is template1.docx and a
    // second call in the same test gets a file of its own.
    const std::string fileName = FFolder.File("template" + std::to_string(++FCount) + ".docx");
    SaveTemplate(document, fileName);
    TWRMarks marks;
    marks.Prefix = prefix;
    marks.Postfix = postfix;
    return InspectTemplate(fileName, marks);
  }

  TDocxWordScope FWord;
  TScratchFolder FFolder;
  int FCount = 0;
};

// One text and the lines expected for it. Name is a sentence for the reader of a failure and,
// having spaces, could not serve as a GoogleTest test name.
struct TextCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.Name;
}

class InspectionTextTest : public InspectionTest, public ::testing::WithParamInterface<TextCase> {};

// Each case becomes a document with nothing but its text, read with the default marks <# and >.
TEST_P(InspectionTextTest, FindsWhatARunWouldMeet) {
  EXPECT_EQ(Lines(Inspect(TTestDocument().Text(GetParam().Text))), GetParam().Lines);
}

// Names are compared without regard to case, and the first spelling is the one reported: <#Name>
// and <#NAME> give "tag Name x2". A syntax problem does not remove the finding it belongs to, so
// <#A:#,##0.0.0> is expected both as a tag and as a problem. Only conditions that fail for every
// value are problems: the bare word is one, while <#C> is not, because its value may turn out to
// be a truth value. In the pool, an entry that uses itself is reported like one that uses a later
// entry, as <#A.Y> inside A shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, InspectionTextTest,
    ::testing::Values(
        TextCase{"tags once per name and pattern, markers per dataset",
                 "<#Name> <#NAME> <#Items.Price:0.00> <#ITEMS.price:0.00> <#Items.Price> "
                 "<#table:t> <#Table:T> <#table:U>",
                 {"body: tag Name x2", "body: tag Items.Price pattern 0.00 x2",
                  "body: tag Items.Price x1", "body: marker T x2", "body: marker U x1",
                  "datasets: ITEMS T U"}},
        TextCase{"number and date patterns, and pictures of values and of fields",
                 "<#Total:#,##0.00> <#CUSTOMER.SINCE:dd.mm.yyyy> <#image:Logo> "
                 "<#image:PRODUCT.PHOTO>",
                 {"body: tag Total pattern #,##0.00 x1",
                  "body: tag CUSTOMER.SINCE pattern dd.mm.yyyy x1", "body: tag image:Logo x1",
                  "body: tag image:PRODUCT.PHOTO x1", "datasets: CUSTOMER PRODUCT"}},
        TextCase{
            "links, HTML, Markdown and QR codes are listed with their keywords",
            "<#link:Url> <#LINK:DOC.SITE> <#html:DOC.DESC> <#md:Notes> <#qr:INV.PAY>",
            {"body: tag link:Url x1", "body: tag LINK:DOC.SITE x1", "body: tag html:DOC.DESC x1",
             "body: tag md:Notes x1", "body: tag qr:INV.PAY x1", "datasets: DOC INV"}},
        TextCase{"patterns that cannot be one are problems",
                 "<#A:#,##0.0.0> <#B:#.##0,00> <#C:dd 'of mm> <#D:0.00>",
                 {"body: tag A pattern #,##0.0.0 x1", "body: tag B pattern #.##0,00 x1",
                  "body: tag C pattern dd 'of mm x1", "body: tag D pattern 0.00 x1",
                  "body: pattern is not valid (two decimal points): <#A:#,##0.0.0>",
                  "body: pattern is not valid (a thousands separator after the decimal point): "
                  "<#B:#.##0,00>",
                  "body: pattern is not valid (a quote is not closed): <#C:dd 'of mm>"}},
        TextCase{"a prefix without its postfix ends the tags of the story",
                 "<#A> <#B and <#C",
                 {"body: tag A x1", "body: tag prefix without its postfix: <#B and <#C"}},
        TextCase{"blocks with and without an else-part",
                 "%IF <#N>%THENa%ELSEb%ENDIF %if 1 %then c%endif",
                 {"body: tag N x1", "body: condition <#N> else", "body: condition 1"}},
        TextCase{
            "a block without %THEN, and one without %ENDIF",
            "%IF 1%THENa%ELSEb %IF x",
            {"body: condition 1 else", "body: condition without %ENDIF: %IF 1%THENa%ELSEb %IF x",
             "body: condition without %THEN: %IF x"}},
        TextCase{"blocks nest: an inner block closes before its outer one",
                 "%IF 1%THEN%IF 0%THENa%ELSE%IF 2%THENb%ENDIF%ENDIF%ELSEc%ENDIF %IF 3%THEN%ENDIF",
                 {"body: condition 1 else", "body: condition 0 else in 1", "body: condition 2 in 2",
                  "body: condition 3"}},
        TextCase{
            "conditions that cannot come to a truth value whatever the values",
            "%IF <#A> >> 3%THEN%ENDIF %IF <#B> = 'x%THEN%ENDIF %IF word%THEN%ENDIF "
            "%IF <#C>%THEN%ENDIF %IF (<#D> = ')' AND NOT <#E>)%THEN%ENDIF",
            {"body: tag A x1", "body: tag B x1", "body: tag C x1", "body: tag D x1",
             "body: tag E x1", "body: condition <#A> >> 3", "body: condition <#B> = 'x",
             "body: condition word", "body: condition <#C>",
             "body: condition (<#D> = ')' AND NOT <#E>)",
             "body: condition does not parse: <#A> >> 3",
             "body: condition does not parse: <#B> = 'x", "body: condition does not parse: word"}},
        TextCase{"enumerator groups by their first digit, %N0 is none",
                 "%N1S a %n1+ b %N2 c %N12 d %N0 e",
                 {"body: numbers 1 x3", "body: numbers 2 x1"}},
        TextCase{
            "the pool's entries, and what is wrong with them",
            "<DataPool><DS:A>SELECT <#b.X>,\r<#A.Y></DS> <ds:b>SELECT '%IF '</DS><DS:C>SELECT"
            "</DataPool>",
            {"body: tag b.X x1", "body: tag A.Y x1", "pool in body: A: SELECT <#b.X>, <#A.Y>",
             "pool in body: B: SELECT '%IF '", "body: pool entry without its end: <DS:C>SELECT",
             "body: pool entry uses a later entry: <#A.Y>",
             "body: pool entry uses a later entry: <#b.X>"}},
        TextCase{"a pool without its end leaves its entries as text",
                 "<DataPool><DS:A>SELECT 1</DS> %IF 1%THENa%ENDIF",
                 {"body: condition 1",
                  "body: data pool without </DataPool>: <DataPool><DS:A>SELECT 1</DS> %IF "
                  "1%THENa%ENDIF"}}));

// The second ITEMS marker opens no table and is counted as a plain marker, so TAX, in the same
// row, gets the row below it. LAST has no row below its marker and is expected without cells.
TEST_F(InspectionTest, TemplateTablesTakeTheRowBelowTheFirstMarkerOfTheirDataset) {
  const TTemplateFindings findings = Inspect(TTestDocument()
                                                 .Table({{"Name", "Price", "Unit", "Note"},
                                                         {"<#table:ITEMS>", "", "", ""},
                                                         {"NAME", "PRICE:#,##0.00", "*pcs", ""},
                                                         {"<#table:ITEMS>", "<#table:TAX>", "", ""},
                                                         {"RATE", "*", "", ""},
                                                         {"<#table:KEYS>", "", "", ""},
                                                         {"qr:CODE", "link:URL", "A:0.0.0", "X:#"}})
                                                 .Table({{"<#table:LAST>"}})
                                                 .TextBoxWithTable({{"<#table:BOXED>"}, {"X"}}));
  // A leading * becomes the format, so *pcs gives [pcs|*], while a lone * is a name and gives
  // [*|]. An empty cell gives [|*]. Otherwise the colon divides name from format, even after qr or
  // link, which are no keywords here: qr:CODE gives [qr|CODE]. Formats are checked as tag patterns
  // are, hence the problem for A:0.0.0.
  EXPECT_EQ(Lines(findings), (std::vector<std::string>{
                                 "body: marker ITEMS x1",
                                 "body: table ITEMS [NAME|] [PRICE|#,##0.00] [pcs|*] [|*]",
                                 "body: table TAX [RATE|] [*|] [|*] [|*]",
                                 "body: table KEYS [qr|CODE] [link|URL] [A|0.0.0] [X|#]",
                                 "body: table LAST",
                                 "text box 1: table BOXED [X|]",
                                 "datasets: ITEMS TAX KEYS LAST BOXED",
                                 "body: pattern is not valid (two decimal points): A:0.0.0",
                             }));
}

// With [ and ] as marks, <#Other> is ordinary text and must not turn up as a tag or as a problem.
TEST_F(InspectionTest, TagsAreReadWithTheMarksGiven) {
  const TTemplateFindings findings = Inspect(TTestDocument().Text("[Name] <#Other>"), "[", "]");
  EXPECT_EQ(Lines(findings), std::vector<std::string>{"body: tag Name x1"});
}

TEST_F(InspectionTest, EveryStoryIsReadUnderTheNameARunGivesIt) {
  TWRMarks marks;
  marks.Prefix = "<#";
  marks.Postfix = ">";
  const std::string stories = WriteStoriesTemplate(FFolder);
  std::vector<std::string> names;
  std::vector<std::string> footer;
  std::vector<std::string> properties;
  // Stories is a plain data member, so the loop keeps a returned temporary alive until it ends. An
  // accessor that returned a reference would not do so before C++23.
  for (const TStoryFindings& story : InspectTemplate(stories, marks).Stories) {
    names.push_back(story.Story);
    // The story is put into findings of its own with the other fields empty, so Lines prints this
    // story alone, without pool, dataset or problem lines.
    if (story.Story == "footer 1 (primary)")
      footer = Lines(TTemplateFindings{{story}, {}, "", {}, {}});
    if (story.Story == "document properties")
      properties = Lines(TTemplateFindings{{story}, {}, "", {}, {}});
  }
  // The order is checked as well as the names: the body and its text boxes come first, the text
  // box of a header follows that header, and the document properties come last.
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "body", "text box 1.1", "text box 1.2", "text box 2", "text box 2.1",
                "header 1 (primary)", "text box 1 of header 1 (primary)", "header 1 (first page)",
                "header 1 (even pages)", "footer 1 (primary)", "footer 2 (primary)", "footnotes",
                "endnotes", "comments", "document properties"}));
  // A tag inside a condition is also a tag finding, which is why Paid appears twice: once as a tag
  // and once in the condition.
  EXPECT_EQ(footer, (std::vector<std::string>{"footer 1 (primary): tag InvoiceNo x1",
                                              "footer 1 (primary): tag Paid x1",
                                              "footer 1 (primary): table ITEMS [NAME|] [QTY|]",
                                              "footer 1 (primary): condition <#Paid> else"}));
  // The title, subject, keywords and custom text properties; a number property is none.
  EXPECT_EQ(properties, (std::vector<std::string>{"document properties: tag Company x2",
                                                  "document properties: tag InvoiceNo x1",
                                                  "document properties: tag CUST.NAME x2"}));
}

TEST_F(InspectionTest, AFileThatCannotBeReadIsNamed) {
  TWRMarks marks;
  // EXPECT_THROW checks only the type of the exception, so the handler inside its statement
  // compares the message.
  EXPECT_THROW(
      try { InspectTemplate(FFolder.File("none.docx"), marks); } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Template " + FFolder.File("none.docx") + " not found!");
        // Thrown on so that EXPECT_THROW still sees it; a handler that ended here would make the
        // test fail for want of an exception.
        throw;
      },
      Exception);
}

}  // namespace
}  // namespace merivo::test
