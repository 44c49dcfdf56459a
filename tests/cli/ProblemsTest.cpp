#include <gtest/gtest.h>

#include "CommandRun.h"
#include "framework/SystemCalls.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {
namespace {

using test::Merivo;
using test::TRun;

class RunProblems : public ::testing::Test {
 protected:
  std::string Template(const test::TTestDocument& document) {
    const std::string fileName = Folder.File("template.docx");
    test::SaveTemplate(document, fileName);
    return fileName;
  }

  test::TScratchFolder Folder;
};

TEST_F(RunProblems, AreWarningsThatCountForStrict) {
  const std::string tpl = Template(test::TTestDocument().Text("%IF x%THENyes%ELSEno%ENDIF"));
  const std::string out = Folder.File("out.docx");
  struct Case {
    std::vector<std::string> Options;
    int Status;
    bool Told;  // the warning and the summary
  } cases[] = {
      {{}, 0, true},
      {{"--strict"}, 3, true},
      {{"--strict", "--quiet"}, 3, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", tpl, "-o", out, "--force"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRun run = Merivo(args, Folder);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    const bool warned =
        run.Err.find("merivo: warning: condition is not a whole number in body: \"x\"\n") !=
        std::string::npos;
    EXPECT_EQ(warned, c.Told) << run.Err;
    EXPECT_EQ(run.Err.find("0 unfilled, 1 problem\n") != std::string::npos, c.Told) << run.Err;
    // The document is made as ever, with the error text in it.
    EXPECT_NE(test::Stories(out)[0].find("CONDITION ERROR-x..yes"), std::string::npos);
  }
}

}  // namespace
}  // namespace merivo
