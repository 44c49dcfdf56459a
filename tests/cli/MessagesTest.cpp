// Control characters of the data in the command's messages: whatever a value, a file name
// or an option holds, what reaches the terminal is one line per message, with the control
// characters shown as escapes, in render and batch alike.
#include <gtest/gtest.h>

#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

// An escape sequence that sets the terminal's title, one that paints red and a C1 control
// character (CSI) that some terminals take as an escape too.
const std::string kHostile =
    "Eve\x1b]0;pwned\a \x1b[31mred \xc2\x9b"
    "2J";
const std::string kShown = "Eve\\x1b]0;pwned  \\x1b[31mred \\u009b2J";

// Every byte of the text below 32 but the line ends, as escapes, in "" when there is none.
std::string ControlCharacters(const std::string& text) {
  std::string found;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n')
      found += "\\x" + std::to_string(static_cast<unsigned char>(c));
  }
  return found;
}

class Messages : public ::testing::Test {
 protected:
  Messages() { SaveTemplate(TTestDocument().Text("Picture: <#image:Img>"), Template); }

  // Runs the command and checks that what it wrote to standard error holds no control
  // character but the line ends, and the hostile text as escapes.
  TRun Run(const std::vector<std::string>& args, int status) const {
    const TRun run = Merivo(args, Folder);
    EXPECT_EQ(run.Status, status) << run.Err;
    EXPECT_EQ(ControlCharacters(run.Err), "") << run.Err;
    EXPECT_NE(run.Err.find(kShown), std::string::npos) << run.Err;
    return run;
  }

  TScratchFolder Folder;
  std::string Template = Folder.File("letter.docx");
};

TEST_F(Messages, ControlCharactersOfTheDataShowAsEscapes) {
  const std::string out = Folder.File("report.docx");
  const TRun warned = Run({"render", Template, "-o", out, "--set", "Img=" + kHostile}, 0);
  EXPECT_NE(warned.Err.find("merivo: warning: image file " + kShown +
                            " (value Img) does not exist in the allowed folders in body: "
                            "\"<#image:Img>\"\n"),
            std::string::npos);
  const TRun failed = Run({"render", Template, "-o", out, "--values", Folder.File(kHostile)}, 1);
  EXPECT_EQ(failed.Err,
            "merivo: cannot read the values file " + Folder.File(kShown) + ": it does not exist\n");
  const TRun usage = Run({"render", Template, "-o", out, "--steps", kHostile}, 2);
  EXPECT_EQ(usage.Err.rfind("merivo: unknown step \"" + kShown + "\"", 0), 0u) << usage.Err;

  const std::string database = Folder.File("names.db");
  ExecSqlite(database, "CREATE TABLE r(name TEXT); INSERT INTO r VALUES ('" + kHostile + "');");
  SaveTemplate(TTestDocument().Text("Picture: <#image:R.NAME>"), Template);
  const TRun batch = Run({"batch", Template, "--db", database, "--each", "R=SELECT name FROM r",
                          "-o", Folder.File("out/<#R.NAME>.docx")},
                         0);
  const std::string warning = "merivo: warning: image file " + kShown +
                              " (field R.name) does not exist in the allowed folders in body: "
                              "\"<#image:R.NAME>\" (record 0; ";
  EXPECT_NE(batch.Err.find(warning + "a --manifest would list every one)\n"), std::string::npos)
      << batch.Err;
  EXPECT_NE(batch.Err.find("merivo: batch of 1 record in "), std::string::npos) << batch.Err;
  // With a manifest, the warning points to it.
  const TRun listed =
      Run({"batch", Template, "--db", database, "--each", "R=SELECT name FROM r", "-o",
           Folder.File("out/<#R.NAME>.docx"), "--manifest", Folder.File("out/manifest.jsonl")},
          0);
  EXPECT_NE(listed.Err.find(warning + "the manifest lists every one)\n"), std::string::npos)
      << listed.Err;
}

}  // namespace
}  // namespace merivo::test
