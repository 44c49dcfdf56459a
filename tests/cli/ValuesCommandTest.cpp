/*
 * Runs the render and batch commands with the options that decide how a value is shown: folders
 * pictures may come from, number and date patterns, and locales. Both tests first give an option
 * on the command line, then save it in a form file and render from that form, so the option has to
 * survive the file as well. They judge the exit status, the messages and the text of the report.
 * Each test makes its own folders and template, and nothing is shared between them.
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

// Patterns and pictures through the command: a picture's folder must be allowed.
TEST(ValuesCommand, PicturesComeFromAllowedFoldersAndMisfitsCountForStrict) {
  // The picture lies outside the folder the command is run in, so it can only be used once its own
  // folder is allowed.
  test::TScratchFolder folder;
  test::TScratchFolder images;
  const std::string tpl = folder.File("template.docx");
  test::SaveTemplate(test::TTestDocument().Text("<#image:Logo> <#Total:#,##0.00>"), tpl);
  const std::string logo = images.File("logo.png");
  test::WriteBytes(logo, test::MakePng(40, 20));
  const std::string out = folder.File("out.docx");

  // Two misfits in one run: a picture that exists but in a folder not allowed, and a text under a
  // number pattern. The report is still written; --strict turns the warnings into status 3.
  TRun run =
      Merivo({"render", tpl, "-o", out, "--set", "Logo=" + logo, "--set", "Total=abc", "--strict"},
             folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_NE(run.Err.find("merivo: warning: image file " + logo +
                         " (value Logo) does not exist in the allowed folders in body: "
                         "\"<#image:Logo>\"\n"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("merivo: warning: value does not fit its pattern, shown as it is in "
                         "body: \"<#Total:#,##0.00>\"\n"),
            std::string::npos)
      << run.Err;
  // The refused picture leaves its tag standing, while the value that does not fit is written
  // without its pattern.
  EXPECT_EQ(test::Stories(out)[0], "<#image:Logo> abc\r");

  const std::string form = folder.File("form.json");
  // Fatal on failure, since the rest of the test renders from this form.
  ASSERT_EQ(
      Merivo({"render", tpl, "--image-dir", images.Path(), "--save-form", form}, folder).Status, 0);
  EXPECT_NE(wordproc::ReadWholeFile(form).find("\"ImageDirs\""), std::string::npos);
  // Neither template nor picture folder is named here; both come from the form, and the bare
  // logo.png is found through the saved folder. out.docx is still there from the first run.
  run = Merivo({"render", "--form", form, "-o", out, "--force", "--set", "Logo=logo.png", "--set",
                "Total=17433.578", "--strict"},
               folder);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The pattern groups by thousands and rounds to two places, so 17433.578 becomes 17,433.58. The
  // picture adds no text, hence the leading blank.
  EXPECT_EQ(test::Stories(out)[0], " 17,433.58\r");
  const auto parts = wordproc::test::Parts(wordproc::ReadWholeFile(out));
  // The picture is stored byte for byte as it was given.
  EXPECT_EQ(parts.at("word/media/merivo1.png"), test::MakePng(40, 20));
}

// A locale through the command and through a form; an unknown one is a usage error.
TEST(ValuesCommand, LocalesWriteNumbersAndDatesAndUnknownOnesAreNamed) {
  test::TScratchFolder folder;
  const std::string tpl = folder.File("template.docx");
  test::SaveTemplate(test::TTestDocument().Text("<#Total:#,##0.00> <#Day:dddd d mmmm yyyy>"), tpl);
  const std::string out = folder.File("out.docx");
  const std::vector<std::string> values = {"--set", "Total=1234.5", "--set", "Day=2026-11-02"};
  // Takes its options by value, because the fixed arguments are put before them and the two values
  // after them.
  auto render = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"render", tpl, "-o", out, "--force"});
    args.insert(args.end(), values.begin(), values.end());
    return Merivo(args, folder);
  };

  // Written with an underscore, while the list of locales at the end has de-DE: both spellings are
  // understood.
  TRun run = render({"--locale", "de_DE"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The comma and the point of the pattern stand for the locale's own separators, and the names of
  // day and month follow the locale while their order stays that of the pattern.
  EXPECT_EQ(test::Stories(out)[0], "1.234,50 Montag 2 November 2026\r");
  run = render({});
  EXPECT_EQ(test::Stories(out)[0], "1,234.50 Monday 2 November 2026\r");

  const std::string form = folder.File("form.json");
  ASSERT_EQ(Merivo({"render", tpl, "--locale", "fr-FR", "--save-form", form}, folder).Status, 0);
  EXPECT_NE(wordproc::ReadWholeFile(form).find("\"Locale\": \"fr-FR\""), std::string::npos);
  run = Merivo({"render", "--form", form, "-o", out, "--force", "--set", "Total=1234.5", "--set",
                "Day=2026-11-02"},
               folder);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // French groups thousands with the narrow no-break space U+202F, which looks like a plain blank
  // but does not compare equal to one.
  EXPECT_EQ(test::Stories(out)[0], "1\u202F234,50 lundi 2 novembre 2026\r");

  // The locale is refused under both commands, with the same message and status 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"render", tpl, "-o", out},
        std::vector<std::string>{"batch", tpl, "-o", out, "--each", "X=SELECT 1"}}) {
    std::vector<std::string> withLocale = args;
    withLocale.insert(withLocale.end(), {"--locale", "xx-YY"});
    run = Merivo(withLocale, folder);
    EXPECT_EQ(run.Status, 2) << args[0];
    EXPECT_NE(run.Err.find("unknown locale \"xx-YY\" ('merivo locales' lists the known ones)"),
              std::string::npos)
        << run.Err;
  }
  run = Merivo({"locales"}, folder);
  EXPECT_EQ(run.Status, 0);
  // The line breaks on both sides make each name match a whole line, not a part of a longer one.
  for (const char* name : {"\nde-DE\n", "\nfr-FR\n", "\nnb-NO\n", "\nen-US\n"})
    EXPECT_NE(run.Out.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace merivo
