#include <gtest/gtest.h>

#include "CommandRun.h"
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
  const std::string database = test::MakeShopDatabase(Folder);
  const std::string out = Folder.File("out.docx");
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
    for (const bool strict : {false, true}) {
      std::vector<std::string> args = {"render", tpl, "-o", out, "--force"};
      args.insert(args.end(), c.Options.begin(), c.Options.end());
      if (strict)
        args.push_back("--strict");
      const TRun run = Merivo(args, Folder);
      EXPECT_EQ(run.Status, strict ? 3 : 0) << run.Err;
      EXPECT_NE(run.Err.find("merivo: warning: " + c.Warning + "\n"), std::string::npos) << run.Err;
      EXPECT_NE(run.Err.find(", 1 problem\n"), std::string::npos) << run.Err;
      const std::vector<std::string> stories = test::Stories(out);
      EXPECT_NE(stories.back().find(c.Report), std::string::npos) << stories.back();
    }
  }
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
      EXPECT_EQ(run.Status, strict ? 3 : 0) << text;
      EXPECT_EQ(run.Err, "") << text;
    }
  }
}

}  // namespace
}  // namespace merivo
