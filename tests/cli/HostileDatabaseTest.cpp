/*
 * Feeds the merivo command queries, forms and database files that it must refuse, cut short, wait
 * for or read without leaving a trace, then looks at its exit status, its error text and the files
 * left. The fixture makes a fresh shop database for each test and hashes it before the test body
 * runs; the body writes small templates, runs the command on them and compares the hash again at
 * the end. The last test works on a copy of the database switched to WAL mode, so it compares that
 * copy's bytes instead.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/SQLiteConnection.h>
#include <merivo/datasets/SQLiteQuery.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/framework/SystemCalls.h>
#include "CommandRun.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo::test {
namespace {

// The command against a SQLite database that no run may change: each test checks the
// outcome a user meets and that the file's bytes stayed as they were.
class HostileDatabase : public ::testing::Test {
 protected:
  // The hash is compared only with another taken in the same process, which is all that std::hash
  // promises to keep equal.
  std::string Checksum() const {
    return std::to_string(std::hash<std::string>()(ReadFile(Database)));
  }

  // Each call writes a new file, t1.docx, then t2.docx and so on, so a test can hold several
  // templates at once. The method is const, hence the mutable counter.
  std::string Template(const std::string& text) const {
    const std::string fileName = Folder.File("t" + std::to_string(++FTemplates) + ".docx");
    SaveTemplate(TTestDocument().Text(text), fileName);
    return fileName;
  }

  // Runs render of the template into out.docx on the database with more arguments.
  TRun Render(const std::string& tpl, const std::vector<std::string>& more) const {
    // Runs within a test share one out.docx, so a check that no report exists must come before any
    // run that is meant to write one.
    std::vector<std::string> args = {"render", tpl,     "-o", Folder.File("out.docx"),
                                     "--db",   Database};
    args.insert(args.end(), more.begin(), more.end());
    return Merivo(args, Folder);
  }

  // The order of these members matters, as they are initialised from top to bottom: the database
  // is made in Folder, and Before reads the file that Database names.
  TScratchFolder Folder;
  std::string Database = MakeShopDatabase(Folder);
  std::string Before = Checksum();
  mutable int FTemplates = 0;
};

TEST_F(HostileDatabase, FunctionsThatReachMemoryFilesOrExtensionsAreRefused) {
  const std::string tpl = Template("<#T.V>");
  for (const std::string call :
       {"fts3_tokenizer('simple')", "fts3_tokenizer('simple', X'4141414141414141')",
        "load_extension('/tmp/evil')"}) {
    // The part before the parenthesis is the name the message must give: both fts3_tokenizer calls
    // yield "fts3_tokenizer". As the text "is not allowed" is required too, load_extension failing
    // merely because its file is missing would not pass.
    const std::string function = call.substr(0, call.find('('));
    const TRun run = Render(tpl, {"--dataset", "T=SELECT " + call + " AS v"});
    EXPECT_EQ(run.Status, 1) << call;
    EXPECT_NE(
        run.Err.find("dataset T: Query1: refused: the function " + function + " is not allowed"),
        std::string::npos)
        << run.Err;
  }
  // In a pool entry too, with the rest of the query reading as usual.
  const TRun run = Merivo({"render",
                           Template("<DataPool><DS:P>SELECT name, fts3_tokenizer('simple') FROM "
                                    "customers</DS></DataPool><#P.NAME>"),
                           "-o", Folder.File("out.docx"), "--db", Database},
                          Folder);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("pool entry \"P\": refused: the function fts3_tokenizer"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, EveryConnectionOfAFormIsReadOnlyAndQueriesAreOneStatement) {
  const std::string form = Folder.File("report.json");
  {
    TDataModule root(nullptr);
    root.SetName("ReportDefinition");
    auto* first = new TSQLiteConnection(&root);
    first->SetName("Database");
    first->SetDatabaseName(Database);
    // Only this connection is marked read-only. The query below uses the second one, which is left
    // unmarked, so the refusal has to come from the command and not from the form.
    first->SetReadOnly(true);
    auto* second = new TSQLiteConnection(&root);
    second->SetName("Other");
    second->SetDatabaseName(Database);
    auto* wipe = new TSQLiteQuery(&root);
    wipe->SetName("Wipe");
    wipe->SetConnection(second);
    // RETURNING makes the DELETE yield rows like a SELECT, so it cannot be turned down merely for
    // having no result.
    wipe->SQL().SetText("DELETE FROM customers RETURNING id");
    auto* report = new TMerivo(&root);
    report->SetName("Report");
    report->SetFilename(Template("<#W.ID>"));
    auto* item = static_cast<TWRDSItem*>(report->DataSetList().Add());
    item->SetDsName("W");
    item->Dataset = wipe;
    WriteComponentFile(form, root);
  }
  TRun run = Merivo({"render", "--form", form, "-o", Folder.File("out.docx")}, Folder);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("dataset W: Wipe: refused"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("read-only"), std::string::npos) << run.Err;

  // The first statement alone would be a valid dataset; the text must be refused as a whole, not
  // run up to the semicolon.
  run = Render(Template("<#C.NAME>"),
               {"--dataset", "C=SELECT name FROM customers; DELETE FROM customers"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("dataset C: Query1: refused: only one statement may be run"),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, PoolResultsOverTheLimitFailTheirEntry) {
  // The recursion has no end, so the run finishes only if cells are counted while rows are being
  // read. With two cells a row, 500 rows make exactly 1000 and row 501 passes the limit.
  const std::string tpl = Template(
      "<DataPool><DS:ENDLESS>WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
      "SELECT n, n FROM r</DS></DataPool><#ENDLESS.N>");
  const TRun run = Render(tpl, {"--pool-max-cells", "1000"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("pool entry \"ENDLESS\": the result holds more than 1000 cells"),
            std::string::npos)
      << run.Err;
  EXPECT_FALSE(FileExists(Folder.File("out.docx")));
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, PoolResultsOverTheLimitOfBytesFailTheirEntry) {
  // Gives 8 rows, n from 1 to 8, each with a text of 1000000 characters, about 8000000 bytes in
  // all. The limit of 4194304 bytes is passed in the fifth row.
  const std::string tpl = Template(
      "<DataPool><DS:BIG>WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
      "WHERE n < 8) SELECT n, printf('%.*c', 1000000, 'x') AS v FROM r</DS></DataPool><#BIG.N>");
  const TRun over = Render(tpl, {"--pool-max-bytes", "4MiB"});
  EXPECT_EQ(over.Status, 1);
  EXPECT_NE(over.Err.find("pool entry \"BIG\": the result holds more than 4194304 bytes"),
            std::string::npos)
      << over.Err;
  EXPECT_FALSE(FileExists(Folder.File("out.docx")));
  // 8200kb is above 8000000 bytes whether kb means 1000 or 1024, so the same template now
  // succeeds. This run comes last because it writes out.docx.
  EXPECT_EQ(Render(tpl, {"--pool-max-bytes", "8200kb"}).Status, 0);
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, QueriesStopAtTheTimeLimit) {
  // No n is below 0, so the query keeps working without ever returning a row. A time check made
  // only between rows would never be reached, and no limit on cells or bytes can end it first.
  const std::string endless =
      "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS v FROM r "
      "WHERE n < 0";
  const TRun dataset =
      Render(Template("<#C.V>"), {"--dataset", "C=" + endless, "--query-time-limit", "1"});
  EXPECT_EQ(dataset.Status, 1);
  EXPECT_NE(dataset.Err.find("dataset C: Query1: stopped: the query ran longer than its time "
                             "limit of 1 s (query: " +
                             endless),
            std::string::npos)
      << dataset.Err;
  const TRun pool = Render(Template("<DataPool><DS:P>" + endless + "</DS></DataPool><#P.V>"),
                           {"--query-time-limit", "1"});
  EXPECT_EQ(pool.Status, 1);
  EXPECT_NE(pool.Err.find("pool entry \"P\": stopped: the query ran longer than its time limit"),
            std::string::npos)
      << pool.Err;
  EXPECT_FALSE(FileExists(Folder.File("out.docx")));
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, FormNumbersOutOfRangeAreRefusedNamingTheProperty) {
  const std::string form = Folder.File("report.json");
  // The command writes the form that the cases then alter. The checks below that out.docx is
  // absent also rely on this run saving the form without leaving a report.
  ASSERT_EQ(Render(Template("<#C.NAME>"),
                   {"--dataset", "C=SELECT name FROM customers", "--save-form", form})
                .Status,
            0);
  const std::string saved = ReadFile(form);
  struct Case {
    std::string Property;
    std::string Value;
    std::string Message;
  };
  // 2147483647 is the largest signed 32-bit number. 2147483 is that divided by 1000 and rounded
  // down, so 2147484 is the first value past the range.
  const std::vector<Case> cases = {
      {"BusyTimeout", "99999999999999",
       "property \"BusyTimeout\": a whole number from 0 to 2147483647 is expected, not "
       "99999999999999"},
      {"BusyTimeout", "-1", "property \"BusyTimeout\": a whole number from 0 to 2147483647"},
      {"QueryTimeLimit", "2147484",
       "property \"QueryTimeLimit\": a whole number from 0 to 2147483"},
  };
  for (const Case& c : cases) {
    // Each case starts from the form as saved, so only one property is wrong at a time.
    std::string text = saved;
    const std::string key = "\"" + c.Property + "\": ";
    const size_t at = text.find(key) + key.size();
    // If the key is missing, find gives npos and adding the key's size wraps around: for the 15
    // characters of the BusyTimeout key, at becomes 14. Comparing with the same wrapped sum
    // catches that.
    ASSERT_NE(at, std::string::npos + key.size()) << c.Property;
    // The old value ends at a comma or, for the last property of an object, at the line's end.
    text.replace(at, text.find_first_of(",\n", at) - at, c.Value);
    std::ofstream(form, std::ios::trunc) << text;
    const TRun run = Merivo({"render", "--form", form, "-o", Folder.File("out.docx")}, Folder);
    EXPECT_EQ(run.Status, 1) << c.Property << " " << c.Value;
    EXPECT_NE(run.Err.find("\"Database\": " + c.Message), std::string::npos) << run.Err;
    EXPECT_FALSE(FileExists(Folder.File("out.docx")));
  }
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, ALockedDatabaseIsWaitedFor) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(Database.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is released from a second thread because Render blocks this one. Nothing before the
  // join may leave the test early, since destroying a thread not yet joined ends the program. No
  // wait option is given, so the command's default has to outlast the lock.
  std::thread release([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  const TRun run = Render(Template("<#C.NAME>"), {"--dataset", "C=SELECT name FROM customers"});
  release.join();
  // Closed only after the join, as the thread still uses the connection for its COMMIT. That
  // transaction wrote nothing, so the checksum holds.
  sqlite3_close(writer);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Checksum(), Before);
}

TEST_F(HostileDatabase, DatabaseMessagesSayWhatIsWrong) {
  const std::string tpl = Template("<#C.NAME>");
  TRun run = Merivo({"render", tpl, "-o", Folder.File("out.docx"), "--db", Folder.Path()}, Folder);
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find(Folder.Path() + ": it is a folder, not a database file"),
            std::string::npos)
      << run.Err;

  // A failing query with a huge value in it is quoted only in part.
  const std::string value(100000, 'x');
  // The value is far longer than the 400 characters allowed for the whole error output, yet below
  // the 128 KiB that Linux accepts as a single argument.
  run = Render(tpl, {"--dataset", "C=SELECT name FROM nowhere WHERE name = '" + value + "'"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("no such table: nowhere"), std::string::npos) << run.Err.substr(0, 500);
  EXPECT_LT(run.Err.size(), 400u) << run.Err.substr(0, 500);
  EXPECT_EQ(Checksum(), Before);
}

// A database in WAL mode in a folder that cannot be written is read as it is, without
// the files a WAL reader would make. As root the run is made as the user nobody, whom
// the folder's mode stops.
TEST_F(HostileDatabase, AWalDatabaseInAReadOnlyFolderIsRead) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(Folder.Path()) / "readonly";
  const fs::path outFolder = fs::path(Folder.Path()) / "out";
  fs::create_directories(folder);
  fs::create_directories(outFolder);
  const std::string wal = (folder / "shop.db").string();
  fs::copy_file(Database, wal);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(wal.c_str(), &db), SQLITE_OK);
  // The mode is stored in the database file itself, so it outlasts this connection. Closing the
  // last connection removes the -wal file, which the assertion below confirms.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_FALSE(fs::exists(wal + "-wal"));
  // Read after the switch to WAL, which changes the file's header; the fixture's checksum would
  // not match this copy.
  const std::string walBefore = ReadFile(wal);
  const std::string tpl = Template("<#C.NAME>");
  chmod(Folder.Path().c_str(), 0755);
  chmod(tpl.c_str(), 0644);
  chmod(wal.c_str(), 0644);
  chmod(outFolder.c_str(), 0777);
  // Set only now, because copying the database and switching its mode needed to write in this
  // folder.
  chmod(folder.c_str(), 0555);
  // Also where TMPDIR names a folder the user cannot make files in (a folder of another
  // user's, as a shared build's may be): the system's temporary folder stands in.
  const fs::path lockedTmp = fs::path(Folder.Path()) / "tmp";
  fs::create_directories(lockedTmp);
  chmod(lockedTmp.c_str(), 0555);
  const std::string asUser = geteuid() == 0 ? "runuser -u nobody -- " : "";
  const std::string out = (outFolder / "out.docx").string();
  // The first round leaves TMPDIR alone, the second points it at the locked folder. There the
  // prefix goes through env, because runuser expects a program after its dashes and not an
  // assignment.
  for (const std::string& tmp : {std::string(), lockedTmp.string()}) {
    SCOPED_TRACE(tmp);
    // Without this, the second round could read the first round's report and pass.
    fs::remove(out);
    const TRun run =
        Merivo({"render", tpl, "-o", out, "--db", wal, "--dataset",
                "C=SELECT name FROM customers ORDER BY id"},
               Folder, "/dev/null", asUser + (tmp.empty() ? "" : "env TMPDIR=" + Quote(tmp)));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(Stories(out)[0].find("Nordlys Bakery AS"), std::string::npos);
    EXPECT_EQ(ReadFile(wal), walBefore);
    EXPECT_FALSE(fs::exists(wal + "-wal"));
    EXPECT_FALSE(fs::exists(wal + "-shm"));
  }
  // Files can be deleted from a folder only while it is writable, so the mode is put back for the
  // clean-up. The locked tmp folder is empty and needs no such step.
  chmod(folder.c_str(), 0755);
  EXPECT_TRUE(fs::is_empty(lockedTmp));
}

}  // namespace
}  // namespace merivo::test
