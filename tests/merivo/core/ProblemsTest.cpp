#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merivo/core/Merivo.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {

void PrintTo(const TWRProblem& p, std::ostream* os) {
  *os << "{" << p.Problem << " | " << p.Story << " | " << p.Text << "}";
}

namespace {

// Reports made from templates the tests write, with the problems as they were reported.
class ProblemsTest : public ::testing::Test {
 protected:
  ProblemsTest() {
    Report.SetOnProblem([this](TObject* sender, const TWRProblem& problem) {
      EXPECT_EQ(sender, &Report);
      Reported.push_back(problem);
    });
  }

  void Render(const test::TTestDocument& document) {
    const std::string fileName = Folder.File("template" + std::to_string(++Count) + ".docx");
    test::SaveTemplate(document, fileName);
    Report.SetFilename(fileName);
    Report.Parse();
  }

  test::TDocxWordScope Word;
  test::TScratchFolder Folder;
  TMerivo Report{nullptr};
  std::vector<TWRProblem> Reported;
  int Count = 0;
};

TEST_F(ProblemsTest, EachIsReportedAsItComesAndTheListStartsAfreshWithEachRun) {
  Render(test::TTestDocument().Text("%IF x%THENyes%ELSEno%ENDIF %IF \r 2 %THENtwo%ELSE%ENDIF"));
  const std::vector<TWRProblem> expected = {{kConditionNotNumber, "body", "x"}};
  EXPECT_EQ(Report.Problems(), expected);
  EXPECT_EQ(Reported, expected);

  Render(test::TTestDocument().Text("%IF 1%THENyes%ELSEno%ENDIF"));
  EXPECT_TRUE(Report.Problems().empty());
}

TEST(ProblemQuoteTest, OneLineOfAtMostSixtyCharacters) {
  EXPECT_EQ(ProblemQuote(" a\rb\x07"
                         "c\t"),
            "a b c");
  const std::string long_(70, 'x');
  EXPECT_EQ(ProblemQuote(long_), std::string(60, 'x') + "...");
  // Characters are counted, and none is cut in two.
  std::string letters;
  for (int i = 0; i < 61; ++i)
    letters += "\xc3\xa6";  // æ
  EXPECT_EQ(ProblemQuote(letters), letters.substr(0, 120) + "...");
}

}  // namespace
}  // namespace merivo
