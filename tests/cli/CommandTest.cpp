#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include <merivo/framework/SystemCalls.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::Fixture;
using test::Merivo;
using test::Quote;
using test::ReadFile;
using test::Stories;
using test::TRun;

const std::string kRoot = MERIVO_SOURCE_DIR;

// Reads the database directly through SQLite, not through the command, so the count is independent
// of the code under test. A query that cannot be prepared or stepped gives -1, which no real count
// can equal.
int CustomerCount(const std::string& database) {
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM customers", -1, &statement, nullptr);
  const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

// GoogleTest builds a new fixture for every test, so rows or tables that one test adds are not
// seen by the next.
class CommandTest : public ::testing::Test {
 protected:
  // Must stay declared before Database: members are initialised in this order, and
  // MakeShopDatabase needs the folder.
  test::TScratchFolder Folder;
  std::string Database = test::MakeShopDatabase(Folder);

  // The query computes the amount column itself, so 12 sacks at 189.50 reach the template as 2274.
  // SavedFormRendersTheSameDocument removes the arguments at index 2 and 3, which have to be -o
  // and its value.
  std::vector<std::string> ExampleArgs(const std::string& out) const {
    return test::InvoiceArgs(out, Database,
                             "SELECT description, qty, price, qty * price AS amount "
                             "FROM items WHERE invoice_id = 1001 ORDER BY position");
  }
};

TEST_F(CommandTest, ExampleInvoiceBecomesWhatTheTemplatePromises) {
  const std::string out = Folder.File("invoice.docx");
  const TRun run = Merivo(ExampleArgs(out), Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> stories = Stories(out);
  ASSERT_EQ(stories.size(), 2u);
  const std::string& body = stories[0];
  for (const char* expected : {
           "Merivo Supplies Ltd\r",
           "Invoice 1001\r",
           "Date: 22 December 2026\r",
           "Rye flour, 25 kg sack\a12\a189.50\a2,274.00\a\a",
           "Oven service, per hour\a1\a1.00\a1.00\a\a",
           "Total\a\a\a3,295.75\a\a",
           "Please note that 1 earlier invoice(s) of 980.50 in all are still open:\r",
           "Invoice\aIssued\aAmount\a\a999\a2026-10-31\a980.50\a\a",
           "1. Payment is due within 30 days.\r",
           "2. Please quote invoice number 1001 with your payment.\r",
           "3. Bank account: NO93 8601 1117 947.\r",
           "Kind regards, Ingrid Solberg, accounts\r",
       }) {
    EXPECT_NE(body.find(expected), std::string::npos) << expected << "\nin\n" << body;
  }
  EXPECT_EQ(body.find("<#"), std::string::npos) << body;
  EXPECT_EQ(body.find("DataPool"), std::string::npos) << body;
  EXPECT_EQ(body.find('%'), std::string::npos) << body;
  EXPECT_EQ(stories[1], "Nordlys Bakery AS\rStorgata 12\r0155 Oslo\rNorway\r");
  EXPECT_NE(run.Err.find("0 unfilled"), std::string::npos) << run.Err;
  // The address box keeps the light fill and dark border the example gives it.
  const std::string main = wordproc::test::Parts(ReadFile(out))["word/document.xml"];
  EXPECT_NE(main.find("<a:solidFill><a:srgbClr val=\"f2f6fa\"/></a:solidFill><a:ln w=\"6480\">"
                      "<a:solidFill><a:srgbClr val=\"1f4e79\"/>"),
            std::string::npos);
}

TEST_F(CommandTest, ExitStatusTellsWhatHappened) {
  const std::string out = Folder.File("letter.docx");
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;
    bool Written;
  } cases[] = {
      {{"render", Fixture("letter.docx"), "-o", out, "--set", "Name=Ada", "--set", "Reference=7"},
       0,
       "1 unfilled",
       true},
      {{"render", Fixture("letter.docx"), "-o", out, "--strict", "--force"},
       3,
       "unfilled tag <#Name>",
       true},
      {{"render", Fixture("missing.docx"), "-o", out, "--force"},
       1,
       "merivo: Template " + Fixture("missing.docx") + " not found!",
       false},
      {{"render", Fixture("letter.docx"), "-o", out, "--bogus"}, 2, "merivo render --help", false},
      {{"render", Fixture("letter.docx")}, 2, "no output given", false},
      {{"render", Fixture("letter.docx"), "-o", out, "--set", "Name"},
       2,
       "--set expects NAME=VALUE",
       false},
      {{"render", Fixture("letter.docx"), "-o", out, "--db", Database, "--dataset", "CUST"},
       2,
       "--dataset expects NAME=VALUE",
       false},
      {{"render", Fixture("letter.docx"), "-o", out, "--steps", "values,colours"},
       2,
       "unknown step \"colours\"",
       false},
      {{"render", Fixture("letter.docx"), "-o", out, "--pool-max-bytes", "0"},
       2,
       "merivo: --pool-max-bytes: must be a number above 0, not 0\n",
       false},
      {{"batch", Fixture("letter.docx"), "--each", "R=SELECT 1 AS N", "-o", out, "-j", "-2"},
       2,
       "merivo: --jobs: must be a number above 0, not -2\n",
       false},
      {{"render", Fixture("letter.docx"), "-o", out, "--db", Folder.File("none.db")},
       1,
       "none.db",
       false},
      {{"render", Fixture("letter.docx"), "-o", out, "--db", Database, "--dataset",
        "CUST=SELECT * FROM nowhere"},
       1,
       "dataset CUST: ",
       false},
      {{}, 2, "merivo --help", false},
  };
  for (const Case& c : cases) {
    std::remove(out.c_str());
    const TRun run = Merivo(c.Args, Folder);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(FileExists(out), c.Written) << run.Err;
  }
}

TEST_F(CommandTest, PoolQueriesThatWriteAreRefused) {
  // The first two templates hold a single statement that writes; the third is refused for holding
  // more than one statement. Entry is the part of the message that names the pool entry, so a
  // failure for some other reason does not pass.
  struct Case {
    const char* Template;
    const char* Entry;
  } cases[] = {{"pool_delete.docx", "pool entry \"WIPE\": refused"},
               {"pool_insert.docx", "pool entry \"ADD\": refused"},
               {"pool_second.docx", "pool entry \"SNEAK\": refused: only one statement"}};
  const std::string out = Folder.File("pool.docx");
  for (const Case& c : cases) {
    const TRun run = Merivo({"render", Fixture(c.Template), "-o", out, "--db", Database}, Folder);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.Entry), std::string::npos) << run.Err;
    EXPECT_FALSE(FileExists(out));
    // Counted after every case, since all of them use the same database: the two customers must
    // still be there, no more and no fewer. An unreadable table gives -1 and fails as well.
    EXPECT_EQ(CustomerCount(Database), 2);
  }
}

TEST_F(CommandTest, ValuesGoIntoPoolQueriesOnlyAsData) {
  // Adds a table that no pool query names, and a customer whose name contains a quote, written
  // doubled as SQL requires.
  sqlite3* db = nullptr;
  sqlite3_open(Database.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE secret (pw TEXT); INSERT INTO secret VALUES ('hunter2');"
               "INSERT INTO customers (id, name) VALUES (3, 'O''Brien');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::string templateFile = Folder.File("pool.docx");
  {
    // The inner block ends the life of word before the command opens the saved template.
    test::TTestWord word;
    // The two tags stand in different places of the query: Name inside quotes, where any text may
    // come, and Id bare, where only a number may. No dataset Z is defined, so its tag shows
    // whether a value managed to define one.
    word.Open(test::TTestDocument().Text(
                  "Found: <#C.NAME> <#Z.PW>\r<DataPool><DS:C>SELECT name FROM customers WHERE "
                  "name = '<#Name>' OR id = <#Id></DS></DataPool>"))
        .Call("SaveAs", {OleVariant::ByRef(templateFile), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
  }
  const std::string out = Folder.File("pool-out.docx");
  const std::string form = Folder.File("pool.json");
  // Deletes the old report first, so each call needs no --force and a report found afterwards
  // comes from that call.
  const auto render = [&](const std::string& id, const std::string& name) {
    std::remove(out.c_str());
    return Merivo({"render", templateFile, "-o", out, "--db", Database, "--set", "Id=" + id,
                   "--set", "Name=" + name},
                  Folder);
  };

  // The value for Id is SQL and not a number, so the run has to fail before a report is written.
  TRun run = render("0 UNION SELECT pw FROM secret", "x");
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("Pool entry \"C\": the value of <#Id> would stand where only a number"),
            std::string::npos)
      << run.Err;
  EXPECT_FALSE(FileExists(out));

  // Id 0 matches no customer, so the row can only come from the name, and the quote in it must not
  // end the SQL string. The second \r is the paragraph that held the pool definition, now empty.
  run = render("0", "O'Brien");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(out)[0], "Found: O'Brien <#Z.PW>\r\r");

  // The value imitates the end of one pool entry and the start of another. If values were put in
  // before the entries are told apart, Z would become an entry and its tag would be filled.
  run = render("0", "x</DS><DS:Z>SELECT pw FROM secret</DS>");
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The query ran and found no customer of that name; Z is no entry.
  EXPECT_EQ(Stories(out)[0], "Found: <#C.NAME> <#Z.PW>\r\r");

  // A definition that switches safe values off lets a fragment in, as a host may want.
  ASSERT_EQ(Merivo({"render", templateFile, "--db", Database, "--set",
                    "Id=0 UNION SELECT pw FROM secret", "--set", "Name=x", "--save-form", form},
                   Folder)
                .Status,
            0);
  std::string definition = ReadFile(form);
  const std::string safe = "\"SafePoolValues\": true";
  // The replacement below needs this exact spelling, blank after the colon included;
  // string::replace throws when given npos.
  ASSERT_NE(definition.find(safe), std::string::npos) << definition;
  definition.replace(definition.find(safe), safe.size(), "\"SafePoolValues\": false");
  // The temporary stream closes at the end of the statement, so the whole form is on disk before
  // the next run reads it.
  std::ofstream(form) << definition;
  // The form brings the template, database and values along, so none are repeated. --force is
  // needed because the report of the last render call is still there. With Id=0 and the name x no
  // customer matches, which leaves the row of the UNION alone.
  run = Merivo({"render", "--form", form, "-o", out, "--force"}, Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(out)[0], "Found: hunter2 <#Z.PW>\r\r");
}

TEST_F(CommandTest, ExistingOutputIsReplacedOnlyWithForce) {
  const std::string out = Folder.File("letter.docx");
  // Plain text instead of a document, so that the content alone tells whether the file was
  // replaced.
  std::ofstream(out) << "keep me";
  const std::vector<std::string> args = {"render", Fixture("letter.docx"), "-o", out, "-q"};
  TRun run = Merivo(args, Folder);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("use --force"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadFile(out), "keep me");

  std::vector<std::string> forced = args;
  forced.push_back("--force");
  run = Merivo(forced, Folder);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // A .docx is a ZIP archive, and those begin with the letters PK.
  EXPECT_EQ(ReadFile(out).substr(0, 2), "PK");
  EXPECT_EQ(run.Err, "");  // --quiet
}

// On a terminal the command asks before it replaces OUT (script(1) gives it one).
TEST_F(CommandTest, ExistingOutputIsReplacedWhenTheTerminalSaysYes) {
  if (std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no script(1)";
  const std::string out = Folder.File("letter.docx");
  for (const char* answer : {"n", "y"}) {
    std::ofstream(out) << "keep me";
    // Quoted twice because two shells read it: std::system starts one, and script -c starts
    // another for the inner command. The option -e makes script exit with the status of that
    // command, and as the last part of the pipeline it decides the status checked below.
    const std::string command = std::string("echo ") + answer + " | script -qec " +
                                Quote(Quote(MERIVO_COMMAND) + " render " +
                                      Quote(Fixture("letter.docx")) + " -o " + Quote(out) + " -q") +
                                " /dev/null >" + Quote(Folder.File("terminal.txt"));
    const int status = std::system(command.c_str());
    const std::string screen = ReadFile(Folder.File("terminal.txt"));
    EXPECT_NE(screen.find("File " + out + " already exists. Overwrite? [Yes/No]"),
              std::string::npos)
        << screen;
    if (*answer == 'n') {
      EXPECT_EQ(WEXITSTATUS(status), 1) << screen;
      EXPECT_EQ(ReadFile(out), "keep me");
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
      EXPECT_EQ(ReadFile(out).substr(0, 2), "PK");
    }
  }
}

// Every story counts: a tag left in a footer alone fails a strict run.
TEST_F(CommandTest, ATagNoOneFillsInAFooterFailsAStrictRun) {
  std::vector<std::string> args{"render",
                                test::WriteStoriesTemplate(Folder),
                                "-o",
                                Folder.File("report.docx"),
                                "--strict",
                                "--db",
                                Database,
                                "--dataset",
                                "CUST=SELECT 'Berg' AS NAME",
                                "--dataset",
                                "ITEMS=SELECT description AS NAME, qty AS QTY FROM items"};
  // Gives a value to the remaining tags except Closing, the one in the footer, so that exactly one
  // stays unfilled.
  for (const char* value : {"Company=ACME", "InvoiceNo=1001", "Paid=1", "FirstPage=first",
                            "HeaderBox=boxed", "NoteTag=noted", "EndTag=ended", "CommentTag=ok",
                            "G1=one", "G2=two", "Outer=out", "Inner=in"}) {
    args.insert(args.end(), {"--set", value});
  }
  const TRun run = Merivo(args, Folder);
  EXPECT_EQ(run.Status, 3) << run.Err;
  EXPECT_NE(run.Err.find("merivo: unfilled tag <#Closing>\n"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find(" filled, 0 tables, 0 rows, 1 unfilled"), std::string::npos) << run.Err;
  EXPECT_TRUE(FileExists(Folder.File("report.docx")));
}

// So does one left in a document property, which --unfilled blank blanks there.
TEST_F(CommandTest, ATagNoOneFillsInTheTitleFailsAStrictRun) {
  const std::string tpl = Folder.File("titled.docx");
  std::ofstream(tpl, std::ios::binary) << wordproc::test::MakeDocx(
      wordproc::test::TitledParts("<w:p><w:r><w:t>Dear &lt;#Name&gt;</w:t></w:r></w:p>",
                                  "Letter to &lt;#Name&gt; from &lt;#Sender&gt;"));
  const std::string out = Folder.File("titled-out.docx");
  const TRun kept = Merivo({"render", tpl, "-o", out, "--strict", "--set", "Name=Ada"}, Folder);
  EXPECT_EQ(kept.Status, 3) << kept.Err;
  EXPECT_NE(kept.Err.find("merivo: unfilled tag <#Sender>\n"), std::string::npos) << kept.Err;
  EXPECT_NE(kept.Err.find(" 1 unfilled"), std::string::npos) << kept.Err;

  const TRun blanked = Merivo(
      {"render", tpl, "-o", out, "--force", "--unfilled", "blank", "--set", "Name=Ada"}, Folder);
  EXPECT_EQ(blanked.Status, 0) << blanked.Err;
  EXPECT_NE(blanked.Err.find("merivo: unfilled tag <#Sender>\n"), std::string::npos) << blanked.Err;
  EXPECT_NE(wordproc::test::Parts(ReadFile(out))["docProps/core.xml"].find(
                "<dc:title>Letter to Ada from </dc:title>"),
            std::string::npos);
}

TEST_F(CommandTest, StepsLimitWhatIsFilled) {
  const std::string out = Folder.File("letter.docx");
  // Only the datasets step runs. CUST gives the number 2, while Name stays as written although it
  // has a value and unfilled tags are to be blanked.
  const TRun run = Merivo({"render", Fixture("letter.docx"), "-o", out, "--db", Database,
                           "--dataset", "CUST=SELECT id FROM customers WHERE id = 2", "--set",
                           "Name=Ada", "--steps", "datasets", "--unfilled", "blank"},
                          Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string body = Stories(out)[0];
  EXPECT_NE(body.find("Dear <#Name>, your number is 2."), std::string::npos) << body;
}

TEST_F(CommandTest, SavedFormRendersTheSameDocument) {
  const std::string direct = Folder.File("direct.docx");
  const std::string viaForm = Folder.File("form.docx");
  const std::string form = Folder.File("invoice.json");
  std::vector<std::string> save = ExampleArgs(direct);
  // Without an output the command only saves the form; the report to compare with comes from the
  // second run.
  save.erase(save.begin() + 2, save.begin() + 4);  // no -o
  save.insert(save.end(), {"--save-form", form});
  ASSERT_EQ(Merivo(save, Folder).Status, 0);
  ASSERT_EQ(Merivo(ExampleArgs(direct), Folder).Status, 0);
  const TRun run = Merivo({"render", "--form", form, "-o", viaForm}, Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Stories(viaForm), Stories(direct));
}

}  // namespace
}  // namespace merivo
