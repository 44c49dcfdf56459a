/*
 * Runs the batch command as a separate process and checks its exit status, its messages, the files
 * it writes and its manifest of one JSON line per record. The fixture makes a template and a
 * database of 60 customers whose items are found by a parameter taken from the record, so a row in
 * the wrong report can be recognised. Manifest indexes start at 0 while customer ids start at 1,
 * hence the shifts by one in the checks. The tests cover bound parameters, file names made from
 * data, failures, shards, reruns, a stop by signal and PDF output.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <merivo/framework/SystemCalls.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "support/PgServer.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;
using wordproc::test::CountOf;
using wordproc::test::Listing;

// The parameter :NAME is filled from the field of that name in the driving record, so this query
// gives different rows for each customer.
const std::string kItems =
    "ITEMS=SELECT description, qty FROM items WHERE customer = :NAME ORDER BY position";

// Customers 1 to count, "Customer N" (one of them with a quote in the name), each with two
// items of their own found by the customer's name.
std::string CustomerScript(int count) {
  // The recursive query counts from 1 to count. Customer 7 is named Customer 7 O'Brien and gets
  // item 7a with quantity 7 and item 7b with 14, so name and numbers together tell whose row it
  // is.
  return "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
         "CREATE TABLE items (customer TEXT, position INTEGER, description TEXT, qty INTEGER);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) +
         ") INSERT INTO customers SELECT i, 'Customer ' || i || CASE i WHEN 7 THEN ' O''Brien' "
         "ELSE '' END FROM n;"
         "INSERT INTO items SELECT name, 1, 'item ' || id || 'a', id FROM customers;"
         "INSERT INTO items SELECT name, 2, 'item ' || id || 'b', 2 * id FROM customers;";
}

// Keeps what the tests share: a statement template with the customer's name and a table of items,
// and the database it is filled from.
class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveTemplate(
        TTestDocument()
            .Text("Statement for <#C.NAME>")
            .Table({{"Description", "Qty"}, {"<#table:ITEMS>", ""}, {"DESCRIPTION", "QTY"}}),
        Template);
  }
  // merivo batch over the customers, with these options after the common ones.
  std::vector<std::string> Args(const std::string& each, const std::vector<std::string>& more) {
    // The options of a test come last, which lets a test drop its own final option again.
    std::vector<std::string> args = {"batch",  Template, "--db",      Database,
                                     "--each", each,     "--dataset", kItems};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Names a file in the out folder, which the fixture does not create: the command has to.
  std::string Out(const std::string& name) const { return Folder.File("out/" + name); }

  // Must stay the first member: the two below are initialised in order of declaration and already
  // use the folder.
  TScratchFolder Folder;
  std::string Template = Folder.File("statement.docx");
  // Sixty customers divide evenly into three shards and are more than the workers used, so each
  // worker handles several records.
  std::string Database = MakeDatabase(Folder, "batch.db", CustomerScript(60));
};

TEST_F(Batch, EveryRecordGetsItsOwnReportWithItsOwnRows) {
  const std::string manifest = Folder.File("manifest.jsonl");
  const TRun run = Merivo(
      Args("C=SELECT id, name FROM customers ORDER BY id",
           {"-o", Folder.File("out/report-<#C.ID>.docx"), "-j", "4", "--manifest", manifest}),
      Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The summary goes to the error stream, where the command writes its messages.
  EXPECT_NE(run.Err.find("60 made, 0 skipped, 0 failed, 0 unfilled"), std::string::npos) << run.Err;
  ASSERT_EQ(Listing(Folder.File("out")).size(), 60u);
  for (int id = 1; id <= 60; ++id) {
    const std::string body = Stories(Out("report-" + std::to_string(id) + ".docx"))[0];
    const std::string n = std::to_string(id);
    // Customer 7 carries a quote, which would break a query put together from text instead of
    // bound parameters.
    const std::string name = "Customer " + n + (id == 7 ? " O'Brien" : "");
    EXPECT_NE(body.find("Statement for " + name + "\r"), std::string::npos) << body;
    // In a story \a ends a cell and a further \a ends the row, so customer 5 gives "item
    // 5a\a5\a\a" and then "item 5b\a10\a\a".
    EXPECT_NE(body.find("item " + n + "a\a" + n + "\a\aitem " + n + "b\a" + std::to_string(2 * id) +
                        "\a\a"),
              std::string::npos)
        << body;
    // Exactly two, so no rows of another record have slipped in beside the right ones.
    EXPECT_EQ(CountOf(body, "item "), 2u) << body;
  }
  const std::vector<nlohmann::json> lines = ManifestLines(manifest);
  ASSERT_EQ(lines.size(), 60u);
  // With four workers the order of the lines is not relied upon; the set shows that the 60 lines
  // stand for 60 different records.
  std::set<int> indexes;
  for (const nlohmann::json& line : lines) {
    const int index = line["index"];
    indexes.insert(index);
    EXPECT_EQ(line["status"], "ok");
    // The index counts from 0 in the order of the driving query, so index 6 is the customer with
    // id 7.
    EXPECT_EQ(line["record"]["id"], index + 1);
    EXPECT_EQ(line["output"], Out("report-" + std::to_string(index + 1) + ".docx"));
    EXPECT_TRUE(line["unfilled"].empty());
    EXPECT_TRUE(line["error"].is_null());
  }
  EXPECT_EQ(indexes.size(), 60u);
}

// The parameters go to PostgreSQL as its own ($1...), so a name with a quote in it finds
// its items like any other.
TEST_F(Batch, ParametersAreBoundOnPostgreSQL) {
  // Skipped, not failed, where no server can be had.
  TPgServer* server = TPgServer::Get();
  if (!server)
    GTEST_SKIP() << TPgServer::MissingReason();
  // Twelve customers are enough to include number 7, whose quote is what this test is about.
  server->CreateDatabase("batch", CustomerScript(12));
  const TRun run = Merivo({"batch", Template, "--db", server->Uri("batch"), "--each",
                           "C=SELECT id, name FROM customers ORDER BY id", "--dataset", kItems,
                           "-o", Folder.File("out/<#C.ID>.docx"), "-j", "3"},
                          Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Listing(Folder.File("out")).size(), 12u);
  const std::string body = Stories(Out("7.docx"))[0];
  EXPECT_NE(body.find("Statement for Customer 7 O'Brien\r"), std::string::npos) << body;
  EXPECT_NE(body.find("item 7a\a7\a\aitem 7b\a14\a\a"), std::string::npos) << body;
}

TEST_F(Batch, NamesFromTheDataStayInsideTheFolder) {
  struct Case {
    std::string Name;
    std::string File;
  };
  // Slashes, backslashes and control characters become underscores, and so does a leading dot. In
  // ../../escape the first dot and both slashes are replaced, which gives _._.._escape.
  const std::vector<Case> cases = {
      {"../../escape", "_._.._escape.docx"},       {"/etc/passwd", "_etc_passwd.docx"},
      {"back\\slash", "back_slash.docx"},          {".hidden", "_hidden.docx"},
      {"line\nbreak\ttab", "line_break_tab.docx"},
  };
  std::string values;
  for (const Case& c : cases) {
    std::string quoted;
    // A newline or tab is written as a call of char() between two pieces of the literal: a,
    // newline, b becomes 'a' || char(10) || 'b'. The names hold no quotes, so the other characters
    // can stand as they are.
    for (char ch : c.Name)
      quoted += ch == '\n'   ? "' || char(10) || '"
                : ch == '\t' ? "' || char(9) || '"
                             : std::string(1, ch);
    // Joins the names into a single driving query, one SELECT per name.
    values += (values.empty() ? "SELECT '" : " UNION ALL SELECT '") + quoted + "' AS name";
  }
  const TRun run = Merivo(Args("C=" + values, {"-o", Folder.File("out/<#C.NAME>.docx")}), Folder);
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<std::string> expected;
  for (const Case& c : cases)
    expected.push_back(c.File);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(Folder.File("out")), expected);
  // The test folder holds only what was there before and the out folder, so no name has led a file
  // to its other places.
  EXPECT_EQ(Listing(Folder.Path()),
            (std::vector<std::string>{"batch.db", "out", "statement.docx"}));
}

TEST_F(Batch, FailedRecordsLeaveNoOutputAndDoNotStopTheOthers) {
  const std::string manifest = Folder.File("manifest.jsonl");
  // Record 3's items fail while the query runs, not when it is prepared; records 5 and 6
  // would write one file.
  const TRun run =
      Merivo({"batch", Template, "--db", Database, "--each",
              "C=SELECT id, name, CASE WHEN id = 6 THEN 5 ELSE id END AS file FROM customers "
              "WHERE id <= 8 ORDER BY id",
              "--dataset",
              "ITEMS=SELECT description, qty FROM items WHERE customer = :NAME AND "
              "CASE WHEN :ID = 3 THEN json('{broken') ELSE 1 END ORDER BY position",
              "-o", Folder.File("out/<#C.FILE>.docx"), "--manifest", manifest, "-j", "3"},
             Folder);
  // Failed records give status 1 even though the other reports were made.
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("6 made, 0 skipped, 2 failed"), std::string::npos) << run.Err;
  // Records are named by index: the customer with id 3 is record 2.
  EXPECT_NE(run.Err.find("record 2 (" + Out("3.docx") + ") failed: dataset ITEMS: "),
            std::string::npos)
      << run.Err;
  // Numbers 3 and 6 are absent: the one failed in its query, the other would have written 5.docx.
  EXPECT_EQ(Listing(Folder.File("out")),
            (std::vector<std::string>{"1.docx", "2.docx", "4.docx", "5.docx", "7.docx", "8.docx"}));
  // The file wanted by two records keeps the report of the earlier one, although three workers run
  // at once.
  EXPECT_NE(Stories(Out("5.docx"))[0].find("Customer 5\r"), std::string::npos);
  // Lines are looked up by index, as their order in the file is not relied upon.
  std::map<int, nlohmann::json> byIndex;
  for (const nlohmann::json& line : ManifestLines(manifest))
    byIndex[line["index"]] = line;
  ASSERT_EQ(byIndex.size(), 8u);
  EXPECT_EQ(byIndex[2]["status"], "failed");
  EXPECT_NE(byIndex[2]["error"].get<std::string>().find("malformed JSON"), std::string::npos);
  EXPECT_EQ(byIndex[5]["status"], "failed");
  // The error names the record that already has the file: index 4, the customer with id 5.
  EXPECT_NE(byIndex[5]["error"].get<std::string>().find("output of record 4"), std::string::npos);
  EXPECT_EQ(byIndex[4]["status"], "ok");
}

// Each shard writes its manifest into a folder the first one makes.
TEST_F(Batch, ShardsTogetherMakeEveryRecordOnce) {
  // A multiset keeps repeats, so a record made by two shards would show in the count.
  std::multiset<int> made;
  for (const std::string shard : {"1/3", "2/3", "3/3"}) {
    const std::string manifest = Folder.File("manifests/shard-" + shard.substr(0, 1) + ".jsonl");
    const TRun run = Merivo(
        Args("C=SELECT id, name FROM customers ORDER BY id",
             {"-o", Folder.File("out/<#C.ID>.docx"), "--shard", shard, "--manifest", manifest}),
        Folder);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // A third of the 60 records falls to each shard.
    EXPECT_NE(run.Err.find("20 made"), std::string::npos) << run.Err;
    for (const nlohmann::json& line : ManifestLines(manifest)) {
      // Shard K of 3 takes the indexes that leave K - 1 when divided by 3: shard 2/3 makes 1, 4, 7
      // and so on.
      EXPECT_EQ(line["index"].get<int>() % 3, shard[0] - '1') << line;
      made.insert(line["index"].get<int>());
    }
  }
  EXPECT_EQ(made.size(), 60u);
  // Sixty entries and sixty different ones: no record is missing and none was made twice.
  EXPECT_EQ(std::set<int>(made.begin(), made.end()).size(), 60u);
  EXPECT_EQ(Listing(Folder.File("out")).size(), 60u);
}

TEST_F(Batch, SkipExistingRewritesNothingAndMakesWhatIsMissing) {
  // The --skip-existing option must stay last, because the end of the test removes it with
  // pop_back.
  const std::vector<std::string> args =
      Args("C=SELECT id, name FROM customers WHERE id <= 10",
           {"-o", Folder.File("out/<#C.ID>.docx"), "--skip-existing"});
  ASSERT_EQ(Merivo(args, Folder).Status, 0);
  // The time of last writing of each file, which shows later whether the second run touched it.
  std::map<std::string, fs::file_time_type> written;
  for (const std::string& name : Listing(Folder.File("out")))
    written[name] = fs::last_write_time(Out(name));
  fs::remove(Out("4.docx"));
  // Lets the clock move on, so that a file written again would get a time different from the one
  // recorded.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const TRun again = Merivo(args, Folder);
  ASSERT_EQ(again.Status, 0) << again.Err;
  // Only the removed report is made again; the nine others are left as they are.
  EXPECT_NE(again.Err.find("1 made, 9 skipped, 0 failed"), std::string::npos) << again.Err;
  for (const auto& [name, time] : written) {
    if (name != "4.docx") {
      EXPECT_EQ(fs::last_write_time(Out(name)), time) << name;
    }
  }
  EXPECT_TRUE(FileExists(Out("4.docx")));

  // Without --skip-existing, what an earlier run left is replaced.
  std::ofstream(Out("5.docx")) << "left by an earlier run";
  std::vector<std::string> replacing = args;
  replacing.pop_back();
  const TRun replaced = Merivo(replacing, Folder);
  ASSERT_EQ(replaced.Status, 0) << replaced.Err;
  EXPECT_NE(replaced.Err.find("10 made, 0 skipped"), std::string::npos) << replaced.Err;
  EXPECT_NE(Stories(Out("5.docx"))[0].find("Statement for Customer 5\r"), std::string::npos);
}

TEST_F(Batch, StoppedBatchLeavesWholeFilesEachWithItsManifestLine) {
  const std::string tmp = Folder.File("tmp");
  fs::create_directory(tmp);
  const std::string manifest = Folder.File("manifest.jsonl");
  // Each insert doubles the table, from 60 to 120, 240, 480, 960 and 1920 customers, so that the
  // batch is still at work when the signal comes. The added ones have no items.
  MakeDatabase(Folder, "batch.db",
               "INSERT INTO customers SELECT id + 60, 'More ' || id FROM customers;"
               "INSERT INTO customers SELECT id + 120, 'More ' || id FROM customers;"
               "INSERT INTO customers SELECT id + 240, 'More ' || id FROM customers;"
               "INSERT INTO customers SELECT id + 480, 'More ' || id FROM customers;"
               "INSERT INTO customers SELECT id + 960, 'More ' || id FROM customers;");
  std::vector<std::string> args =
      Args("C=SELECT id, name FROM customers ORDER BY id",
           {"-o", Folder.File("out/<#C.ID>.docx"), "-j", "2", "--manifest", manifest, "-q"});
  // The process is started directly, so the list needs the program itself in front.
  args.insert(args.begin(), MERIVO_COMMAND);
  const pid_t pid = StartMerivo(args, tmp);
  ASSERT_GT(pid, 0);
  // Waits for 50 finished records or for 20000 turns of a millisecond, so that the signal arrives
  // in the middle of the work and a batch that stalls does not hang the test.
  for (int i = 0; i < 20000 && ManifestLines(manifest).size() < 50; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The process must end by the signal itself, so that whoever started it can tell a stop from an
  // ordinary exit.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended before the signal: " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);

  const std::vector<std::string> files = Listing(Folder.File("out"));
  const std::vector<nlohmann::json> lines = ManifestLines(manifest);
  EXPECT_GE(lines.size(), 50u);
  // With all 1920 lines the batch would have finished and the test would show nothing about
  // stopping.
  EXPECT_LT(lines.size(), 1920u);
  // As many files as lines: no report without its line and no line without its report, although
  // the stop fell at an arbitrary moment.
  ASSERT_EQ(files.size(), lines.size());
  for (const nlohmann::json& line : lines) {
    EXPECT_EQ(line["status"], "ok");
    const std::string output = line["output"];
    const std::string id = std::to_string(line["record"]["id"].get<int>());
    // Reading the story proves that the file is a whole document, not one cut off while being
    // written.
    EXPECT_NE(Stories(output)[0].find("Statement for "), std::string::npos) << output;
    EXPECT_EQ(output, Out(id + ".docx"));
  }
  // The temporary folder given to the process must be empty again after the stop.
  EXPECT_EQ(Listing(tmp), std::vector<std::string>{});
}

TEST_F(Batch, PdfOutputStartsLibreOfficeOncePerWorker) {
  if (std::system("command -v soffice >/dev/null") != 0)
    GTEST_SKIP() << "LibreOffice is not installed";
  // soffice on PATH is a wrapper that counts its starts.
  const std::string bin = Folder.File("bin");
  fs::create_directory(bin);
  const std::string starts = Folder.File("starts.log");
  // The wrapper notes its start, then puts the old PATH back before exec; with the new one it
  // would find and start itself over and over.
  std::ofstream(bin + "/soffice") << "#!/bin/sh\necho started >> " << Quote(starts)
                                  << "\nPATH=" << Quote(std::getenv("PATH"))
                                  << " exec soffice \"$@\"\n";
  fs::permissions(bin + "/soffice", fs::perms::owner_all);
  // PATH is set for this command only, with the wrapper's folder first, so that soffice is found
  // there.
  const TRun run = Merivo(Args("C=SELECT id, name FROM customers WHERE id <= 20",
                               {"-o", Folder.File("out/<#C.ID>.pdf"), "-j", "2"}),
                          Folder, "/dev/null", "PATH=" + Quote(bin) + ":\"$PATH\"");
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Listing(Folder.File("out")).size(), 20u);
  // Two workers and 20 documents give two starts: a worker keeps its LibreOffice from one document
  // to the next.
  EXPECT_EQ(CountOf(ReadFile(starts), "started"), 2u);
  const std::string text = Folder.File("12.txt");
  // Reads one report back to see that the record's own text and rows reached the PDF.
  ASSERT_EQ(std::system(("pdftotext " + Quote(Out("12.pdf")) + " " + Quote(text)).c_str()), 0);
  EXPECT_NE(ReadFile(text).find("Statement for Customer 12"), std::string::npos);
  EXPECT_NE(ReadFile(text).find("item 12b"), std::string::npos);
}

TEST_F(Batch, UnfilledTagsAndProblemsCountForStrict) {
  const std::string tpl = Folder.File("faulty.docx");
  // Each report gets one unknown tag and one condition that is only a name, such as Customer 1,
  // which is nothing that can be decided.
  SaveTemplate(TTestDocument().Text("<#C.NAME> <#NOPE> %IF <#C.NAME>%THEN yes%ENDIF"), tpl);
  const std::string manifest = Folder.File("manifest.jsonl");
  // The same batch runs twice, so the exit status is the only difference that --strict may make.
  for (const bool strict : {false, true}) {
    std::vector<std::string> args = {"batch",      tpl,
                                     "--db",       Database,
                                     "--each",     "C=SELECT id, name FROM customers WHERE id <= 3",
                                     "-o",         Folder.File("out/<#C.ID>.docx"),
                                     "--manifest", manifest};
    if (strict)
      args.push_back("--strict");
    const TRun run = Merivo(args, Folder);
    // Status 3 tells reports made with gaps from a failed batch; the line below shows that all
    // three were still made.
    EXPECT_EQ(run.Status, strict ? 3 : 0) << run.Err;
    EXPECT_NE(run.Err.find("3 made, 0 skipped, 0 failed, 3 unfilled, 3 problems"),
              std::string::npos)
        << run.Err;
    // The three records meet the same problem, but the warning is printed once; the summary
    // carries the full count.
    EXPECT_EQ(CountOf(run.Err, "warning: condition is not a comparison, a number, True or False"),
              1u)
        << run.Err;
  }
  for (const nlohmann::json& line : ManifestLines(manifest)) {
    EXPECT_EQ(line["unfilled"], nlohmann::json::array({"<#NOPE>"})) << line;
    // Unlike the printed warning, the manifest keeps the problem with each record that had it.
    ASSERT_EQ(line["problems"].size(), 1u) << line;
    EXPECT_EQ(line["problems"][0]["problem"],
              "condition is not a comparison, a number, True or False")
        << line;
  }
}

TEST_F(Batch, WrongUseIsRefusedBeforeAnyReport) {
  struct Case {
    std::vector<std::string> Args;
    // Status 2 stands for a command that is wrong in itself, 1 for one that fails on what the
    // database answers.
    int Status;
    std::string Message;
  };
  const std::string each = "C=SELECT id, name FROM customers";
  const std::string out = Folder.File("out/<#C.ID>.docx");
  // Two cases are written out in full because Args would add the very option that they leave out,
  // and one because it needs a driving query without the field that its dataset asks for.
  const std::vector<Case> cases = {
      {{"batch", Template, "--db", Database, "-o", out}, 2, "no driving query given"},
      {{"batch", Template, "--db", Database, "--each", each}, 2, "no output given"},
      {Args(each, {"-o", Folder.File("out/<#OTHER.ID>.docx")}), 2,
       "the tag <#OTHER.ID> is not a field of the record C"},
      {Args(each, {"-o", Folder.File("out/<#C.NOPE>.docx")}), 2, "the record C has no field NOPE"},
      {Args(each, {"-o", Folder.File("out/<#C.ID>.txt")}), 2, "a report is saved as"},
      {Args(each, {"-o", out, "--shard", "4/3"}), 2, "--shard expects K/N"},
      {{"batch", Template, "--db", Database, "--each", "C=SELECT id FROM customers", "--dataset",
        kItems, "-o", out},
       1,
       "dataset ITEMS: the parameter :NAME is no field of the --each record C"},
      {Args("C=SELECT nothing FROM nowhere", {"-o", out}), 1, "--each C: "},
  };
  for (const Case& c : cases) {
    const TRun run = Merivo(c.Args, Folder);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
  // Not even the output folder exists, so the refusals came before anything was written.
  EXPECT_FALSE(fs::exists(Folder.File("out")));
}

}  // namespace
}  // namespace merivo::test
