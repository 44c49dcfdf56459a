#include <gtest/gtest.h>

#include <string>

#include <merivo/core/Merivo.h>
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/SavedTemplate.h"
#include "merivo/support/TestWord.h"

namespace merivo::test {
namespace {

// Runs whole reports on .docx templates that the tests write first.
class BlocksReport {
 public:
  // The body text of the report made from the template.
  std::string Render(const TTestDocument& document) {
    const std::string fileName = FFolder.File("template" + std::to_string(++FCount) + ".docx");
    SaveTemplate(document, fileName);
    return RenderFile(fileName);
  }

  std::string RenderFile(const std::string& fileName) {
    Report.SetFilename(fileName);
    Report.Parse();
    return BodyText(Report.WordDoc());
  }

  TDocxWordScope FWord;
  TScratchFolder FFolder;
  TMerivo Report{nullptr};
  int FCount = 0;
};

struct BlockCase {
  const char* Name;
  std::string Template;
  std::string Result;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
  *os << c.Name;
}

class BlockTextTest : public ::testing::TestWithParam<BlockCase> {
 protected:
  BlocksReport FReport;
};

TEST_P(BlockTextTest, TemplateTextBecomes) {
  EXPECT_EQ(FReport.Render(TTestDocument().Text(GetParam().Template)), GetParam().Result + "\r");
}

const std::string kHundred(100, 'q');

INSTANTIATE_TEST_SUITE_P(
    Conditions, BlockTextTest,
    ::testing::Values(
        BlockCase{"positive", "%IF 2%THENyes%ELSEno%ENDIF", "yes"},
        BlockCase{"zero", "%IF 0%THENyes%ELSEno%ENDIF", "no"},
        BlockCase{"negative", "%IF -3%THENyes%ELSEno%ENDIF", "no"},
        BlockCase{"blanks", "a %IF  7 %THENyes%ELSEno%ENDIF b", "a yes b"},
        BlockCase{"line breaks", "%IF \r7\r%THENyes%ELSEno%ENDIF", "yes"},
        BlockCase{"no number", "%IF x%THENyes%ELSEno%ENDIF", "CONDITION ERROR-x..yes%ELSEno%ENDIF"},
        BlockCase{"empty", "%IF %THENyes%ELSEno%ENDIF", "CONDITION ERROR-..yes%ELSEno%ENDIF"},
        BlockCase{"long", "%IF " + kHundred + "%THENyes%ELSEno%ENDIF",
                  "CONDITION ERROR-" + kHundred.substr(0, 80) + "..yes%ELSEno%ENDIF"},
        BlockCase{"any number", "%IF 2147483648%THENyes%ELSEno%ENDIF", "yes"},
        BlockCase{"empty else kept", "%IF 1%THENpaid%ELSE%ENDIF.", "paid."},
        BlockCase{"empty else dropped", "%IF 0%THENpaid%ELSE%ENDIF.", "."},
        BlockCase{"lower case", "%if 1%then yes%else no%endif", " yes"},
        BlockCase{"without THEN", "%IF 1 yes%ELSEno%ENDIF", "1 yes%ELSEno%ENDIF"},
        BlockCase{"without ELSE", "%IF 1%THENyes%ENDIF", "yes"},
        BlockCase{"without ELSE, zero", "%IF 0%THENyes%ENDIF.", "."},
        // A block whose ENDIF comes before the next ELSE has an empty else-part; a block
        // without an ENDIF of its own keeps its then-part and never takes the markers of
        // a later one.
        BlockCase{"ELSE of a later block", "%IF 0%THENa%ENDIF b %IF 1%THENc%ELSEd%ENDIF e",
                  " b c e"},
        BlockCase{"without ENDIF", "%IF 0%THENa b %IF 1%THENc%ELSEd%ENDIF e", "a b c e"},
        BlockCase{"three paragraphs",
                  "A %IF 0%THENx%ENDIF end\rB keep me\rC %IF 0%THENy%ELSEz%ENDIF end",
                  "A  end\rB keep me\rC z end"},
        BlockCase{"three paragraphs, shown",
                  "A %IF 1%THENx%ENDIF end\rB keep me\rC %IF 0%THENy%ELSEz%ENDIF end",
                  "A x end\rB keep me\rC z end"},
        BlockCase{"nested", "%IF 1%THENa%IF 0%THENb%ELSEc%ENDIFd%ELSEe%ENDIF", "acd"},
        BlockCase{"over paragraphs", "%IF 0%THENone\rtwo%ELSEthree\rfour%ENDIF end",
                  "three\rfour end"},
        BlockCase{"two blocks", "%IF 0%THENa%ELSEb%ENDIF-%IF 5%THENc%ELSEd%ENDIF", "b-c"},
        BlockCase{"IF without blank", "%IFX 1%THENa%ELSEb%ENDIF", "%IFX 1%THENa%ELSEb%ENDIF"}));

INSTANTIATE_TEST_SUITE_P(
    Enumerators, BlockTextTest,
    ::testing::Values(BlockCase{"start and count", "%N1S. Apples %N1+. Pears %N1+. Plums",
                                "1. Apples 2. Pears 3. Plums"},
                      BlockCase{"plain first", "%N1. Apples %N1+. Pears", "1. Apples 2. Pears"},
                      BlockCase{"counting first", "%N1+. First", "2. First"},
                      BlockCase{"space", "%N1 Apples", "1Apples"},
                      BlockCase{"paragraph end", "Total %N1\rnext", "Total 1\rnext"},
                      BlockCase{"tab and line break", "%N1\ta %N1\vb", "1a 1b"},
                      BlockCase{"small s", "%N1+ a %N1s b", "2 a 2s b"},
                      BlockCase{"small n", "%n1S a %n1+ b", "1 a 2 b"},
                      BlockCase{"inside a word", "item%N1+th", "item2th"},
                      BlockCase{"two groups", "%N1S a %N2S b %N1+ c %N2+ d", "1 a 1 b 2 c 2 d"},
                      BlockCase{"no first group", "%N2S a %N2+ b", "%N2S a %N2+ b"},
                      BlockCase{"ten", "%N10 items", "10 items"}));

TEST(BlocksReportTest, TextBoxesAreWorkedOnBeforeTheBodyEachCountingAfresh) {
  BlocksReport report;
  // Body: "%N1S. body %IF 0%THENx%ELSEy", two paragraphs holding the text boxes
  // "%N1+ box %IF 1%THENa%ELSEb%ENDIF" and "%N1+ box %ELSEc%ENDIF %IF 0%THENd", then
  // "%N1+. %ENDIF".
  const std::string body = report.RenderFile(FixturePath("blocks", "textboxes.docx"));
  // Each story is searched on its own: a marker of one never pairs with one of another.
  EXPECT_EQ(ShapeText(report.Report.WordDoc(), 1), "2 box a\r");
  EXPECT_EQ(ShapeText(report.Report.WordDoc(), 2), "2 box %ELSEc%ENDIF d\r");
  EXPECT_EQ(body, "1. body y\rone\rtwo\r2. \r");
}

TEST(BlocksReportTest, ConditionsComeAfterCustomValuesAndBeforeNumbering) {
  BlocksReport report;
  report.Report.CustTagValues().Add("show=1");
  const std::string body = report.Render(TTestDocument().Text(
      "%N1S. start\r%IF <#show>%THEN%N1+. shown\r%ELSE%N1+. hidden\r%ENDIF%N1+. end"));
  // Numbers of the part that went are not counted.
  EXPECT_EQ(body, "1. start\r2. shown\r3. end\r");
}

TEST(BlocksReportTest, WithoutTheirStepsBlocksAndNumbersStay) {
  BlocksReport report;
  TWRSteps steps = TWRSteps::All();
  steps.Exclude(rs50_Conditions);
  steps.Exclude(rs60_Numerators);
  report.Report.SetSteps(steps);
  EXPECT_EQ(report.Render(TTestDocument().Text("%IF 1%THENa%ELSEb%ENDIF %N1+")),
            "%IF 1%THENa%ELSEb%ENDIF %N1+\r");
}

// A part of a story, as repeated content works out one record's copy: only the blocks
// whose markers stand in it, paragraphs that held nothing but what went going too.
TEST(BlocksReportTest, ConditionsWorkOnAPartOfAStory) {
  TTestWord word;
  const OleVariant doc = word.Open(TTestDocument().Text(
      "A %IF 1%THENx%ENDIF\rB %IF 0%THENy%ENDIF z\r%IF 0%THEN\rgone\r%ENDIF\rC %IF 1%THENw%ENDIF"));
  TMerivo report(nullptr);
  TMerivoTestAccess::Attach(report, word.App(), doc);
  doc.Get("Content").Call("Select");
  const int64_t start = 20;                  // "B ..."
  const int64_t end = 20 + 22 + 11 + 5 + 7;  // up to "C ..."
  EXPECT_EQ(report.ParseConditionsIn(start, end), start + 5);
  EXPECT_EQ(BodyText(doc), "A %IF 1%THENx%ENDIF\rB  z\rC %IF 1%THENw%ENDIF\r");
  EXPECT_EQ(SelectionState(word.App()).Start, start + 5);
}

}  // namespace
}  // namespace merivo::test
