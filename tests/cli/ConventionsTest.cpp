/*
 * Runs the merivo command as a user would and checks the conventions of its command line: which
 * source of a value wins, how bad input is reported, which output names are accepted, what stays
 * unfilled, the overwrite question and the help. The fixture gives each test a fresh scratch
 * folder and writes templates and input files into it. Most tests then loop over a local table of
 * cases, run the command once for each, and compare the exit status, part of the error output and
 * the saved document. Status 1 stands for a failure of the run, 2 for unusable arguments and 3 for
 * problems under --strict.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include <merivo/framework/SystemCalls.h>
#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {
namespace {

using test::Fixture;
using test::Merivo;
using test::Quote;
using test::ReadFile;
using test::Stories;
using test::TRun;

// GoogleTest makes a new object for each test, so files of one test are not seen by another and
// fixed names such as out.docx can be used again.
class Conventions : public ::testing::Test {
 protected:
  // A template of one paragraph, saved in the scratch folder.
  std::string Template(const std::string& text, const std::string& name = "template.docx") {
    const std::string fileName = Folder.File(name);
    test::SaveTemplate(test::TTestDocument().Text(text), fileName);
    return fileName;
  }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string fileName = Folder.File(name);
    // Binary mode keeps line ends as given, which matters for content that mixes \r\n and \n. The
    // stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(fileName, std::ios::binary) << content;
    return fileName;
  }

  test::TScratchFolder Folder;
};

// Each source sets fewer tags than the one it overrides, so one line of output shows who won for
// each tag. No source sets D, so its tag has to stay as written.
TEST_F(Conventions, SetWinsOverValuesFilesWhichWinOverDataWhichWinsOverTheForm) {
  const std::string tpl = Template("<#A>|<#B>|<#C>|<#D>");
  const std::string out = Folder.File("out.docx");
  const std::string form = Folder.File("form.json");
  // The cases that pass --form need the saved form, so a failure here ends the test.
  ASSERT_EQ(Merivo({"render", tpl, "--set", "A=form", "--set", "B=form", "--set", "C=form",
                    "--save-form", form},
                   Folder)
                .Status,
            0);
  // Covers a comment, an empty line, blanks around the name and the value, and both kinds of line
  // end; A and B must both come out as plain "file".
  const std::string values = Write("values.txt", "# made by hand\n\n  A = file\r\nB=file\n");
  const std::string piped = Write("piped.txt", "A=piped\n");
  const std::string pipedJson = Write("piped.json", "{\"A\": \"json\"}");
  // The lower-case key "a" has to fill <#A>, and the number 3 has to come out as text.
  const std::string data = Write("data.json", "{\"a\": \"data\", \"B\": \"data\", \"C\": 3}");
  // Input is the file given as standard input, and Body leaves out the closing paragraph mark,
  // which the comparison adds. In the third case the same name is set twice, once with blanks
  // around it, and the later --set wins.
  struct Case {
    std::vector<std::string> Args;
    std::string Input;
    std::string Body;
  } cases[] = {
      {{"--form", form}, "/dev/null", "form|form|form|<#D>"},
      {{"--form", form, "--values", values}, "/dev/null", "file|file|form|<#D>"},
      {{"--form", form, "--values", values, "--set", "A=one", "--set", " A =two"},
       "/dev/null",
       "two|file|form|<#D>"},
      {{"--values", "-", "--set", "B=set"}, piped, "piped|set|<#C>|<#D>"},
      {{"--values", "-"}, pipedJson, "json|<#B>|<#C>|<#D>"},
      {{"--form", form, "--data", data}, "/dev/null", "data|data|3|<#D>"},
      {{"--form", form, "--data", data, "--values", values, "--set", "C=set"},
       "/dev/null",
       "file|file|set|<#D>"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", tpl, "-o", out, "--force"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    // For "--values -" there is no file extension to go by, yet both the NAME=VALUE lines and the
    // JSON object have to be understood.
    const TRun run = Merivo(args, Folder, c.Input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Stories(out)[0], c.Body + "\r") << c.Args.back();
  }
}

TEST_F(Conventions, JsonValuesFileGivesEachKindOfValueAsText) {
  const std::string tpl = Template("<#Int>|<#Real>|<#Exp>|<#Yes>|<#No>|<#Nothing>|<#Text>|<#Name>");
  // The upper-case extension must still mean JSON. Numbers keep their spelling (2.50, 1e3), true
  // becomes True, null becomes empty text, and the blanks around the key " Name " are dropped.
  const std::string values = Write("values.JSON",
                                   R"({"Int": 3, "Real": 2.50, "Exp": 1e3, "Yes": true,
                                      "No": false, "Nothing": null, "Text": "a \"b\"",
                                      " Name ": -7})");
  const std::string out = Folder.File("out.docx");
  const TRun run = Merivo({"render", tpl, "-o", out, "--values", values}, Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(out)[0], "3|2.50|1e3|True|False||a \"b\"|-7\r");
}

TEST_F(Conventions, ValuesFilesThatCannotBeUsedAreNamed) {
  const std::string tpl = Template("<#A>");
  const std::string out = Folder.File("out.docx");
  struct Case {
    std::string File;
    std::string Message;
  } cases[] = {
      {Folder.Path(), Folder.Path() + ": it is a folder, not a file (give - to read"},
      {"/dev/zero", "/dev/zero: it is a device, not a file"},
      {Folder.File("none.txt"), Folder.File("none.txt") + ": it does not exist"},
      {Write("bad.txt", "# fine\nA\n"), Folder.File("bad.txt") + ":2: expected NAME=VALUE"},
      {Write("empty.txt", " =x\n"), Folder.File("empty.txt") + ":1: a value without a name"},
      {Write("nested.json", R"({"A": {"B": 1}})"),
       Folder.File("nested.json") +
           ": the value of \"A\" must be a string, number, boolean or null"},
      {Write("list.json", "[1]"), "expected one JSON object of names and values"},
      {Write("broken.json", "{\"A\": 1,}"), Folder.File("broken.json") + ": parse error at line 1"},
  };
  for (const Case& c : cases) {
    const TRun run = Merivo({"render", tpl, "-o", out, "--values", c.File}, Folder);
    EXPECT_EQ(run.Status, 1) << c.File;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // All cases share this output name, so a file left by one case would fail the later ones too.
    EXPECT_FALSE(FileExists(out)) << c.File;
  }
}

TEST_F(Conventions, OutputNamesAFormatAndAFolderThatExists) {
  const std::string tpl = Template("x");
  // Opening a FIFO for writing waits for a reader, and here there is none, so a command that
  // opened it before checking the name would hang.
  ASSERT_EQ(::mkfifo(Folder.File("pipe.txt").c_str(), 0644), 0);
  struct Case {
    std::string Out;
    int Status;
    std::string Message;
  } cases[] = {
      {Folder.File("report.txt"), 2, "report.txt: a report is saved as .docx, .doc, .pdf or .odt"},
      {Folder.File("report"), 2, "a report is saved as"},
      // The extension is checked before what stands under the name.
      {Folder.File("pipe.txt"), 2, "a report is saved as"},
      {Folder.File("none/report.docx"), 1,
       "cannot write " + Folder.File("none/report.docx") + ": the folder " + Folder.File("none") +
           " does not exist"},
      {Folder.File("REPORT.DOCX"), 0, "written"},
      {Folder.File("report.doc"), 0, "written"},
  };
  for (const Case& c : cases) {
    const TRun run = Merivo({"render", tpl, "-o", c.Out}, Folder);
    EXPECT_EQ(run.Status, c.Status) << c.Out << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // The FIFO does stand under its name, so that case also needs FileExists to be false for what
    // is not a regular file.
    EXPECT_EQ(FileExists(c.Out), c.Status == 0) << c.Out;
  }
}

TEST_F(Conventions, DatasetThatIsNoQueryIsExplained) {
  const std::string tpl = Template("<#C.NAME>");
  const TRun run = Merivo({"render", tpl, "-o", Folder.File("out.docx"), "--db",
                           test::MakeShopDatabase(Folder), "--dataset", "C=DELETE FROM customers"},
                          Folder);
  // The message has to name the dataset as given on the command line, so that the user can tell
  // which of several is meant.
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("dataset C: Query1: The statement returns no rows: a dataset must be a "
                         "query that returns rows"),
            std::string::npos)
      << run.Err;
}

// Nothing touches what no step filled: a tag in any letter case, a prefix without a
// postfix, and a prefix whose postfix only comes in a table cell all stay as written.
TEST_F(Conventions, UnfilledKeepLeavesTheTextExactlyAsWritten) {
  const std::string tpl = Folder.File("keep.docx");
  test::SaveTemplate(test::TTestDocument()
                         .Text("Dear <#Name>, <#name> and <#B")
                         .Table({{"x > y", "<#Cell>"}})
                         .Text("<#Filled> and <#Tail"),
                     tpl);
  const std::string out = Folder.File("out.docx");
  const TRun run = Merivo({"render", tpl, "-o", out, "--set", "Filled=done", "--strict"}, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  // The expected text is taken from the template itself, with the 9 characters of <#Filled>
  // replaced, so any other change to the text, however small, fails the comparison.
  std::string expected = Stories(tpl)[0];
  expected.replace(expected.find("<#Filled>"), 9, "done");
  EXPECT_EQ(Stories(out)[0], expected);
  // <#Name> and <#name> each get a warning of their own, spelled as in the template.
  for (const char* line : {"unfilled tag <#Name>\n", "unfilled tag <#name>\n",
                           "unfilled tag <#Cell>\n", "1 tag filled"}) {
    EXPECT_NE(run.Err.find(line), std::string::npos) << line << " in " << run.Err;
  }
}

// script(1) gives the command a terminal.
TEST_F(Conventions, OverwriteQuestionOnATerminal) {
  // Without a terminal the question cannot be tried, so the test is skipped rather than failed
  // where the tool is not installed.
  if (std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no script(1)";
  const std::string tpl = Template("x");
  const std::string out = Folder.File("out.docx");
  struct Case {
    std::string Input;  // the shell command whose output is typed
    int Status;
    bool Replaced;
  } cases[] = {
      {"true", 1, false},           // end of input: no
      {"sleep 1; echo y", 0, true}  // the spinner waits while the question does
  };
  for (const Case& c : cases) {
    // Written anew for each case, since the command asks only when the file exists and an accepted
    // answer replaces it.
    std::ofstream(out) << "keep me";
    // The output of Input is piped in as typing. The -e option makes script return the command's
    // own exit status, and as the last part of the pipeline it decides what the shell returns.
    // What the terminal showed goes to terminal.txt.
    const std::string command = "(" + c.Input + ") | script -qec " +
                                Quote(test::MerivoCommandLine({"render", tpl, "-o", out})) +
                                " /dev/null >" + Quote(Folder.File("terminal.txt"));
    const int status = std::system(command.c_str());
    const std::string screen = ReadFile(Folder.File("terminal.txt"));
    const std::string question = "File " + out + " already exists. Overwrite? [Yes/No] ";
    const size_t asked = screen.find(question);
    ASSERT_NE(asked, std::string::npos) << screen;
    // Takes what follows the question on its line. With no newline after it, the length is still
    // huge and substr stops at the end of the screen text.
    const std::string untilAnswer =
        screen.substr(asked + question.size(), screen.find('\n', asked) - asked - question.size());
    // The sequence erases to the end of the line. If it turned up here, something would have
    // redrawn the line while the user was answering.
    EXPECT_EQ(untilAnswer.find("\033[K"), std::string::npos) << "drawn over: " << untilAnswer;
    EXPECT_EQ(WEXITSTATUS(status), c.Status) << screen;
    EXPECT_EQ(ReadFile(out) == "keep me", !c.Replaced);
  }
}

TEST_F(Conventions, HelpShowsCommandsSyntaxAndExitStatuses) {
  const TRun main = Merivo({"--help"}, Folder);
  EXPECT_EQ(main.Status, 0);
  const size_t commands = main.Out.find("Commands:");
  const size_t render = main.Out.find("render");
  const size_t tools = main.Out.find("Tools for component developers:");
  const size_t packages = main.Out.find("packages");
  // A text that is not found gives npos, the largest value, so these comparisons catch a missing
  // heading on their left side. Only "packages" is never on the left, so it needs its own check at
  // the end.
  EXPECT_LT(commands, render) << main.Out;
  EXPECT_LT(render, tools) << main.Out;
  EXPECT_LT(tools, packages) << main.Out;
  EXPECT_NE(packages, std::string::npos) << main.Out;

  const TRun help = Merivo({"render", "--help"}, Folder);
  EXPECT_EQ(help.Status, 0);
  for (const char* part :
       {"<#NAME>", "<#DATASET.FIELD>", "<#image:NAME>", "<#qr:NAME>", "<#link:NAME>",
        "<#html:NAME>", "<#md:NAME>", "%IF", "Example:\n  merivo render",
        "Exit status: 0 done; 1 failure", "3 with --strict"}) {
    EXPECT_NE(help.Out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace merivo
