/*
 * Runs the merivo command with "-" in place of a template or report file and checks its exit
 * status, its messages and what it leaves on disk. Runs go through the fixture's Merivo(), which
 * sets the input and the temporary folder; the terminal test builds its own command line because
 * it needs another program around the command. A report comes back as bytes in the run's output,
 * so Saved() must put it in a file before it can be opened and its text compared. The last test
 * covers the help, the manual page and an in-memory database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <merivo/wordproc/docx/AtomicFile.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"

namespace merivo {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::Quote;
using test::ReadFile;
using test::TRun;
using wordproc::test::Listing;

// The template and the report through standard input and output, and the help that says
// how. Each run gets a temporary folder of the test's own, which it must leave empty.
class StandardStreams : public ::testing::Test {
 protected:
  // The folder has to exist before the first run, since TMPDIR points the command at it and
  // Listing() reads it afterwards.
  void SetUp() override { fs::create_directory(Tmp()); }
  std::string Tmp() const { return Folder.File("tmp"); }

  // Hides test::Merivo, so the tests below get the private TMPDIR without asking for it. The input
  // is a path; "/dev/null" gives a run with empty standard input.
  TRun Merivo(const std::vector<std::string>& args,
              const std::string& input = Fixture("letter.docx")) const {
    return test::Merivo(args, Folder, input, "TMPDIR=" + Quote(Tmp()));
  }

  // The report a run wrote to standard output, as a file.
  std::string Saved(const TRun& run, const std::string& name) const {
    const std::string file = Folder.File(name);
    // Binary mode keeps the zip or PDF bytes unchanged. The unnamed stream closes at the end of
    // this statement, so the file is complete when its path is returned.
    std::ofstream(file, std::ios::binary) << run.Out;
    return file;
  }

  test::TScratchFolder Folder;
};

TEST_F(StandardStreams, RenderReadsTheTemplateFromInputAndWritesTheReportToOutput) {
  const std::vector<std::string> values = {"--set", "Name=Ada", "--set", "Reference=R-7", "-q"};
  // The case without a format expects a docx, and doc is expected to be a zip as well: both start
  // with "PK" and are read back through Stories() below.
  struct Case {
    std::string Format;  // empty: none given
    std::string Start;   // how the file starts
  } cases[] = {{"", "PK"}, {"docx", "PK"}, {"doc", "PK"}, {"odt", "PK"}, {"pdf", "%PDF"}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"render", "-", "-o", "-"};
    if (!c.Format.empty())
      args.insert(args.end(), {"--format", c.Format});
    args.insert(args.end(), values.begin(), values.end());
    const TRun run = Merivo(args);
    ASSERT_EQ(run.Status, 0) << c.Format << run.Err;
    EXPECT_EQ(run.Err, "");
    // An output shorter than the expected start gives a shorter substring, so it fails the
    // comparison instead of throwing.
    EXPECT_EQ(run.Out.substr(0, c.Start.size()), c.Start) << c.Format;
    EXPECT_EQ(Listing(Tmp()), std::vector<std::string>{}) << c.Format;
    const std::string file = Saved(run, "report." + (c.Format.empty() ? "docx" : c.Format));
    // PDF and ODT are compared as plain text from pdftotext, an ODT after a detour through PDF.
    // The odt case leaves a report.pdf behind, which Saved() overwrites when the pdf case follows.
    if (c.Format == "pdf" || c.Format == "odt") {
      const std::string text = Folder.File("report.txt");
      const std::string pdf = c.Format == "pdf" ? file : Folder.File("report.pdf");
      if (c.Format == "odt") {
        // soffice writes its result to the current directory when given no output directory, hence
        // the cd before it.
        ASSERT_EQ(
            std::system(("cd " + Quote(Folder.Path()) + " && soffice --headless --convert-to " +
                         "pdf report.odt >/dev/null 2>&1")
                            .c_str()),
            0);
      }
      ASSERT_EQ(std::system(("pdftotext " + Quote(pdf) + " " + Quote(text)).c_str()), 0);
      EXPECT_NE(ReadFile(text).find("Dear Ada"), std::string::npos) << ReadFile(text);
    } else {
      EXPECT_NE(test::Stories(file)[0].find("Dear Ada"), std::string::npos) << c.Format;
    }
  }
}

TEST_F(StandardStreams, BatchAndInspectTakeTheTemplateFromInput) {
  const TRun inspect = Merivo({"inspect", "-"});
  EXPECT_EQ(inspect.Status, 0) << inspect.Err;
  EXPECT_NE(inspect.Out.find("tags: Name, CUST.ID, Reference\n"), std::string::npos) << inspect.Out;

  const std::string database = test::MakeShopDatabase(Folder);
  // Two records from one input stream: looking at the second report, 2.docx, shows that the
  // template still serves after the first record has used it.
  const TRun batch = Merivo({"batch", "-", "--db", database, "--each",
                             "CUST=SELECT id FROM customers ORDER BY id LIMIT 2", "-o",
                             Folder.File("out/<#CUST.ID>.docx"), "--set", "Name=Ada"});
  ASSERT_EQ(batch.Status, 0) << batch.Err;
  EXPECT_NE(batch.Err.find("2 made, 0 skipped, 0 failed"), std::string::npos) << batch.Err;
  EXPECT_NE(test::Stories(Folder.File("out/2.docx"))[0].find("Dear Ada"), std::string::npos);
  EXPECT_EQ(Listing(Tmp()), std::vector<std::string>{});
}

TEST_F(StandardStreams, WhatCannotBeDoneWithThemIsRefused) {
  const std::string out = Folder.File("out.docx");
  const std::string garbage = Folder.File("garbage.txt");
  std::ofstream(garbage) << "no document";
  // Status 2 goes with options that contradict each other or the use of a stream, status 1 with
  // input that was accepted as a source but holds no readable template.
  struct Case {
    std::vector<std::string> Args;
    std::string Input;
    int Status;
    std::string Message;
  } cases[] = {
      {{"render", "-", "-o", out, "--values", "-"}, Fixture("letter.docx"), 2, "not both"},
      {{"batch", "-", "--each", "C=SELECT 1 AS ID", "-o", out, "--values", "-"},
       Fixture("letter.docx"),
       2,
       "not both"},
      {{"render", "-", "--save-form", Folder.File("f.json")},
       Fixture("letter.docx"),
       2,
       "--save-form needs the template as a file"},
      {{"render", Fixture("letter.docx"), "-o", Folder.File("out.pdf"), "--format", "docx"},
       "/dev/null",
       2,
       "--format docx does not match -o " + Folder.File("out.pdf")},
      {{"render", Fixture("letter.docx"), "--print", "--format", "pdf"},
       "/dev/null",
       2,
       "--format names the format of -o -"},
      {{"render", Fixture("letter.docx"), "-o", "-", "--format", "html"},
       "/dev/null",
       2,
       "--format"},
      {{"render", "-", "-o", out}, "/dev/null", 1, "standard input holds no template"},
      {{"render", "-", "-o", out},
       garbage,
       1,
       "merivo: Cannot read standard input: the file is not a zip archive"},
      {{"inspect", "-"}, garbage, 1, "Cannot read standard input: "},
  };
  for (const Case& c : cases) {
    const TRun run = Merivo(c.Args, c.Input);
    EXPECT_EQ(run.Status, c.Status) << c.Message << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // The message has to speak of standard input; a path in the temporary folder would mean
    // nothing to the user.
    EXPECT_EQ(run.Err.find(Tmp()), std::string::npos) << run.Err;
    // The cases share this path, so a report written by one of them would make the later ones fail
    // here too.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Listing(Tmp()), std::vector<std::string>{}) << c.Message;
  }
}

TEST_F(StandardStreams, ADocumentIsNotWrittenToATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no script(1)";
  const std::string screen = Folder.File("terminal.txt");
  // script runs the command on a pseudo-terminal, so its standard output counts as a terminal
  // although the screen is captured in a file. Its -e option passes on the command's exit status,
  // which the check for 2 relies on. The command line is quoted once more as a whole because
  // script hands it to a second shell.
  const std::string command =
      "TMPDIR=" + Quote(Tmp()) + " script -qec " +
      Quote(test::MerivoCommandLine({"render", Fixture("letter.docx"), "-o", "-"})) +
      " /dev/null </dev/null >" + Quote(screen);
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(ReadFile(screen).find("-o -: standard output is a terminal"), std::string::npos)
      << ReadFile(screen);
  // "PK" starts a docx, so finding none shows that no document bytes reached the screen before the
  // refusal.
  EXPECT_EQ(ReadFile(screen).find("PK"), std::string::npos);
}

// The help shows what must be given as such; the manual page's batch section names every
// option batch takes; --db :memory: is said and works.
TEST_F(StandardStreams, HelpAndManualPageSayWhatTheCommandsTake) {
  const TRun render = Merivo({"render", "--help"});
  EXPECT_NE(render.Out.find("Usage: merivo render TEMPLATE -o OUT [OPTIONS]\n"), std::string::npos)
      << render.Out;
  // Square brackets would mark the template as optional.
  EXPECT_EQ(render.Out.find("[TEMPLATE]"), std::string::npos) << render.Out;
  EXPECT_NE(render.Out.find(":memory:"), std::string::npos) << render.Out;
  const TRun batch = Merivo({"batch", "--help"});
  EXPECT_NE(batch.Out.find("Usage: merivo batch TEMPLATE --each NAME=SQL -o PATTERN [OPTIONS]\n"),
            std::string::npos)
      << batch.Out;

  // The manual source writes hyphens as "\-"; turning "\-\-each" into "--each" lets the options be
  // searched for as the help prints them.
  const std::string page = std::regex_replace(
      ReadFile(std::string(MERIVO_SOURCE_DIR) + "/doc/merivo.1"), std::regex(R"(\\-)"), "-");
  const size_t start = page.find(".SH OPTIONS OF BATCH");
  ASSERT_NE(start, std::string::npos);
  // The section ends before the next ".SH" heading. If it is the last one, find() returns npos and
  // the huge length is cut by substr() to the end of the page.
  const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
  // Takes the name without its value: "--each NAME=SQL" yields "--each".
  const std::regex option(R"(--[a-z][-a-z]*)");
  for (std::sregex_iterator it(batch.Out.begin(), batch.Out.end(), option), end; it != end; ++it) {
    if (it->str() != "--help") {
      EXPECT_NE(section.find(it->str()), std::string::npos) << it->str();
    }
  }

  // The template brings its own query, SELECT 6 * 7 AS N, which needs no table and so works on an
  // empty in-memory database; <#P.N> then becomes 42. Its tags are escaped because they are text
  // inside the document's XML.
  const std::string tpl = Folder.File("computed.docx");
  wordproc::WriteFileAtomically(
      tpl, wordproc::test::MakeDocx(
               {{"word/document.xml", wordproc::test::DocumentXml(
                                          "<w:p><w:r><w:t>&lt;DataPool&gt;&lt;DS:P&gt;SELECT 6 * 7 "
                                          "AS N&lt;/DS&gt;&lt;/DataPool&gt;N=&lt;#P.N&gt;</w:t>"
                                          "</w:r></w:p>")}}));
  const std::string out = Folder.File("computed-out.docx");
  const TRun run = Merivo({"render", tpl, "-o", out, "--db", ":memory:"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(test::Stories(out)[0].find("N=42"), std::string::npos) << test::Stories(out)[0];
}

}  // namespace
}  // namespace merivo
