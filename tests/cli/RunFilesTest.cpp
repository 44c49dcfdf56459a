// The files a run reads and writes, where a hostile or unlucky setting meets them: outputs
// that are the run's own inputs, links planted among the outputs, outputs an earlier run
// cut off, a database that is no file, a full disk under the manifest, a batch killed
// outright. Each case checks the outcome and that nothing else changed: the other files,
// the temporary folder, no process left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"
#include "support/TestImages.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;
using wordproc::test::CountOf;
using wordproc::test::DocumentXml;
using wordproc::test::Listing;
using wordproc::test::MakeDocx;
using wordproc::test::ProcessesMentioning;

// Every entry under a folder with what it is: a file's size and a hash of its bytes, a
// link's target, "folder", "FIFO". Links are not followed.
std::string Summary(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>()(bytes));
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status))
      tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (fs::is_directory(status))
      tree[name] = "folder";
    else if (fs::is_fifo(status))
      tree[name] = "FIFO";
    else
      tree[name] = Summary(ReadFile(entry.path().string()));
  }
  return tree;
}

// The manifest's lines by the index of their records.
std::map<int, nlohmann::json> ByIndex(const std::string& manifest) {
  std::map<int, nlohmann::json> lines;
  for (const nlohmann::json& line : ManifestLines(manifest))
    lines[line["index"].get<int>()] = line;
  return lines;
}

// The numbers from 1 to count as the records of a driving query, each with a field I.
std::string Numbers(int count) {
  return "R=WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(count) + ") SELECT i FROM n";
}

// Each test has a folder of its own with a temporary folder (TMPDIR) inside, a template
// and a database.
class RunFiles : public ::testing::Test {
 protected:
  RunFiles() {
    fs::create_directory(Tmp);
    SaveTemplate(TTestDocument().Text("Report <#R.I>"), Template);
    ExecSqlite(Database, "CREATE TABLE t(x)");
  }

  TRun Run(const std::vector<std::string>& args, const std::string& setup = "") const {
    return Merivo(args, Folder, "/dev/null", "export TMPDIR=" + Quote(Tmp) + "; " + setup);
  }
  std::vector<std::string> Batch(const std::string& each, const std::string& pattern,
                                 std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"batch", Template, "--db",  Database,     "--each",
                                     each,    "-o",     pattern, "--manifest", Manifest};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The temporary folder is empty and no process of the run is left.
  void ExpectNothingLeft() const {
    EXPECT_EQ(Listing(Tmp), std::vector<std::string>{});
    EXPECT_EQ(ProcessesMentioning(Tmp), std::vector<std::string>{});
  }

  TScratchFolder Folder;
  std::string Tmp = Folder.File("tmp");
  std::string Template = Folder.File("letter.docx");
  std::string Database = Folder.File("data.db");
  std::string Manifest = Folder.File("manifest.jsonl");
};

// Outputs named by the data beside the inputs: each record whose output would be one of
// them (by any name) fails and the input stays; the others are made from the template as
// it was.
TEST_F(RunFiles, OutputsThatAreInputsOfTheRunAreNeverWritten) {
  const std::string tt = Folder.File("tt.docx");
  SaveTemplate(TTestDocument().Text("Dear <#R.NAME>, <#Greeting>").Text("<#image:R.IMG>"), tt);
  std::ofstream(Folder.File("values.docx")) << "Greeting=Hi\n";
  WriteBytes(Folder.File("logo.docx"), MakePng(4, 4));
  fs::create_hard_link(tt, Folder.File("hard.docx"));
  ExecSqlite(Folder.File("db.docx"),
             "CREATE TABLE r(name TEXT, img TEXT);"
             "INSERT INTO r VALUES ('tt', 'logo.docx'), ('values', 'logo.docx'), "
             "('form', 'logo.docx'), ('db', 'logo.docx'), ('logo', 'logo.docx'), "
             "('hard', 'logo.docx'), ('fine', 'logo.docx');");
  const TRun saved = Run({"render", tt, "--values", Folder.File("values.docx"), "--save-form",
                          Folder.File("form.docx")});
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  const auto before = Tree(Folder.Path());

  const TRun run =
      Run({"batch", tt, "--form", Folder.File("form.docx"), "--values", Folder.File("values.docx"),
           "--db", Folder.File("db.docx"), "--each", "R=SELECT name, img FROM r", "-o",
           Folder.File("<#R.NAME>.docx"), "-j", "1", "--manifest", Manifest});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("1 made, 0 skipped, 6 failed"), std::string::npos) << run.Err;
  const std::string inputOf = ", an input of the run";
  const std::map<int, std::string> inputs = {
      {0, "the template " + tt},
      {1, "the values file " + Folder.File("values.docx")},
      {2, "the form file " + Folder.File("form.docx")},
      {3, "the database " + Folder.File("db.docx")},
      {4, "the image file " + Folder.File("logo.docx")},
      {5, "the template " + tt},
  };
  std::map<int, nlohmann::json> lines = ByIndex(Manifest);
  for (const auto& [index, input] : inputs) {
    EXPECT_EQ(lines[index]["status"], "failed") << index;
    EXPECT_EQ(lines[index]["error"], "cannot write " + lines[index]["output"].get<std::string>() +
                                         ": it is " + input + inputOf);
  }
  EXPECT_EQ(lines[6]["status"], "ok");
  EXPECT_EQ(Stories(Folder.File("fine.docx"))[0], "Dear fine, Hi\r\r");

  auto after = Tree(Folder.Path());
  EXPECT_EQ(after.erase("fine.docx") + after.erase("manifest.jsonl"), 2u);
  EXPECT_EQ(after, before);
  ExpectNothingLeft();

  // render refuses its own template, by any name, with or without --force.
  for (const std::string& out : {tt, Folder.File("hard.docx")}) {
    for (const char* force : {"-q", "--force"}) {
      const TRun render = Run({"render", tt, "-o", out, force});
      EXPECT_EQ(render.Status, 1) << render.Err;
      EXPECT_EQ(render.Err,
                "merivo: cannot write " + out + ": it is the template " + tt + inputOf + "\n");
    }
  }
  EXPECT_EQ(Summary(ReadFile(tt)), before.at("tt.docx"));
  ExpectNothingLeft();
}

// Links planted among a batch's outputs are not followed, neither to a file nor to where a
// dangling one points; the records fail and say why. render still follows the link it is
// given.
TEST_F(RunFiles, BatchNeverWritesThroughLinksAmongItsOutputs) {
  const std::string links = Folder.File("sl");
  fs::create_directory(links);
  std::ofstream(Folder.File("victim.docx")) << "the victim's own file";
  fs::create_symlink(Folder.File("victim.docx"), links + "/2.docx");
  fs::create_symlink(Folder.File("created.docx"), links + "/3.docx");
  const auto before = Tree(Folder.Path());

  const TRun run = Run(Batch(Numbers(4), links + "/<#R.I>.docx", {"-j", "2"}));
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("2 made, 0 skipped, 2 failed"), std::string::npos) << run.Err;
  std::map<int, nlohmann::json> lines = ByIndex(Manifest);
  for (const int index : {1, 2}) {
    EXPECT_EQ(lines[index]["status"], "failed");
    EXPECT_EQ(lines[index]["error"], "cannot write " + links + "/" + std::to_string(index + 1) +
                                         ".docx: it is a symbolic link, and a batch does not "
                                         "write through links");
  }
  EXPECT_EQ(Stories(links + "/4.docx")[0], "Report 4\r");
  auto after = Tree(Folder.Path());
  EXPECT_EQ(after.erase("sl/1.docx") + after.erase("sl/4.docx") + after.erase("manifest.jsonl"),
            3u);
  EXPECT_EQ(after, before);
  ExpectNothingLeft();

  const TRun render = Run({"render", Template, "-o", links + "/2.docx", "--force", "-q"});
  ASSERT_EQ(render.Status, 0) << render.Err;
  EXPECT_EQ(Stories(Folder.File("victim.docx"))[0], "Report <#R.I>\r");
  EXPECT_TRUE(fs::is_symlink(links + "/2.docx"));
  ExpectNothingLeft();
}

// With --skip-existing only a complete report counts as made: a cut-off one is made again,
// and what is no regular file fails its record and stays.
TEST_F(RunFiles, SkipExistingKeepsOnlyCompleteReports) {
  if (std::system("command -v soffice >/dev/null") != 0)
    GTEST_SKIP() << "LibreOffice is not installed";
  const std::string out = Folder.File("out");
  const std::string docx = MakeDocx({{"word/document.xml", DocumentXml("<w:p/>")}});
  // A zip whose directory reads but whose first entry does not inflate.
  std::string damaged = docx;
  const size_t data =
      30 + static_cast<unsigned char>(docx[26]) + static_cast<unsigned char>(docx[28]);
  damaged.replace(data + 2, 8, std::string(8, '\xff'));
  const std::string pdf = "%PDF-1.4\n% a complete file ends so\n%%EOF\n";
  fs::create_directories(out + "/3.docx");
  ASSERT_EQ(mkfifo((out + "/4.docx").c_str(), 0644), 0);
  struct Case {
    std::string Name;
    std::string Extension;
    std::string Left;    // what an earlier run left; empty: set up above
    std::string Status;  // of its record
    std::string Error = "";
  } cases[] = {
      {"1", "docx", docx, "skipped"},
      {"2", "docx", docx.substr(0, docx.size() / 2), "ok"},
      {"3", "docx", "", "failed", "is not a regular file: it is a folder"},
      {"4", "docx", "", "failed", "is not a regular file: it is a FIFO (named pipe)"},
      {"5", "pdf", pdf, "skipped"},
      {"6", "pdf", pdf.substr(0, pdf.size() - 7), "ok"},
      {"7", "odt", docx, "skipped"},
      {"8", "odt", damaged, "ok"},
  };
  for (const Case& c : cases) {
    if (!c.Left.empty())
      WriteBytes(out + "/" + c.Name + "." + c.Extension, c.Left);
  }
  const auto before = Tree(Folder.Path());

  for (const std::string extension : {"docx", "pdf", "odt"}) {
    std::string records;
    for (const Case& c : cases) {
      if (c.Extension == extension)
        records +=
            std::string(records.empty() ? "R=" : " UNION ALL ") + "SELECT " + c.Name + " AS i";
    }
    const TRun run =
        Run(Batch(records, out + "/<#R.I>." + extension, {"--skip-existing", "-j", "1"}));
    EXPECT_EQ(run.Status, extension == "docx" ? 1 : 0) << run.Err;
    for (const auto& [index, line] : ByIndex(Manifest)) {
      const std::string output = line["output"];
      for (const Case& c : cases) {
        if (output != out + "/" + c.Name + "." + c.Extension)
          continue;
        EXPECT_EQ(line["status"], c.Status) << output << ": " << line["error"];
        EXPECT_EQ(line["error"],
                  c.Error.empty() ? nlohmann::json() : nlohmann::json(output + " " + c.Error));
      }
    }
  }
  EXPECT_EQ(ByIndex(Manifest).size(), 2u);
  auto after = Tree(Folder.Path());
  for (const Case& c : cases) {
    const std::string name = "out/" + c.Name + "." + c.Extension;
    EXPECT_EQ(after[name] == before.at(name), c.Status != "ok") << name;
    after[name] = before.at(name);
  }
  EXPECT_EQ(Stories(out + "/2.docx")[0], "Report 2\r");
  EXPECT_TRUE(ReadFile(out + "/6.pdf").ends_with("%%EOF\n"));
  EXPECT_EQ(after.erase("manifest.jsonl"), 1u);
  EXPECT_EQ(after, before);
  ExpectNothingLeft();
}

TEST_F(RunFiles, DatabaseThatIsNoFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(Folder.File("pipe.db").c_str(), 0644), 0);
  fs::create_directory(Folder.File("folder.db"));
  const std::pair<std::string, std::string> databases[] = {
      {Folder.File("pipe.db"), "a FIFO (named pipe)"},
      {Folder.File("folder.db"), "a folder"},
      {"/dev/null", "a device"},
  };
  const auto before = Tree(Folder.Path());
  for (const auto& [database, kind] : databases) {
    const std::string message =
        "Cannot open database " + database + ": it is " + kind + ", not a database file\n";
    const TRun render = Run({"render", Template, "-o", Folder.File("report.docx"), "--db", database,
                             "--dataset", "R=SELECT 1 AS i"},
                            "timeout -s KILL 60");
    EXPECT_EQ(render.Status, 1) << render.Err;
    EXPECT_EQ(render.Err, "merivo: " + message);
    const TRun batch = Run({"batch", Template, "--db", database, "--each", "R=SELECT 1 AS i", "-o",
                            Folder.File("<#R.I>.docx")},
                           "timeout -s KILL 60");
    EXPECT_EQ(batch.Status, 1) << batch.Err;
    EXPECT_EQ(batch.Err, "merivo: --each R: " + message);
  }
  EXPECT_EQ(Tree(Folder.Path()), before);
  ExpectNothingLeft();
}

// A file size limit makes the manifest's writes fail as a full disk would: the line that
// does not fit is taken back whole, the failure is told and the batch stops.
TEST_F(RunFiles, ManifestOnAFullDiskKeepsWholeLinesAndSaysSo) {
  // Records of about 2 kB each in the manifest; reports of about 1 kB.
  const std::string each =
      "R=WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
      "WHERE i < 40) SELECT i, printf('%.2000c', 'x') AS pad FROM n";
  const std::string out = Folder.File("out");
  const TRun run =
      Run(Batch(each, out + "/<#R.I>.docx", {"-j", "1"}), "trap '' XFSZ; ulimit -f 16;");
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find("merivo: cannot write the manifest " + Manifest + ": File too large\n"),
            std::string::npos)
      << run.Err;
  const std::string text = ReadFile(Manifest);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<nlohmann::json> lines = ManifestLines(Manifest);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_LT(lines.size(), 40u);
  for (const nlohmann::json& line : lines) {
    EXPECT_EQ(line["status"], "ok");
    EXPECT_TRUE(fs::exists(line["output"].get<std::string>())) << line["output"];
  }
  // No record is begun after the failure: at most the one whose line did not fit is more.
  EXPECT_LE(Listing(out).size(), lines.size() + 1);
  ExpectNothingLeft();
}

// What /proc tells of a process: its start time (field 22 of its stat line).
std::string StartTime(pid_t pid) {
  const std::string line = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int number = 3; number <= 22; ++number)
    fields >> field;
  return field;
}

// A batch killed outright leaves its workers' folders (template copies, LibreOffice's
// profile); the next batch removes them, and only them.
TEST_F(RunFiles, FoldersOfAKilledBatchGoWithTheNextOne) {
  std::vector<std::string> args =
      Batch(Numbers(100000), Folder.File("out/<#R.I>.docx"), {"-j", "2"});
  args.insert(args.begin(), MERIVO_COMMAND);
  const pid_t pid = StartMerivo(args, Tmp);
  ASSERT_GT(pid, 0);
  const std::string mark = "merivo-" + std::to_string(pid) + "-";
  auto workerFolders = [&] {
    std::vector<std::string> folders;
    for (const std::string& name : Listing(Tmp)) {
      if (name.rfind(mark, 0) == 0)
        folders.push_back(name);
    }
    return folders;
  };
  for (int i = 0;
       i < 20000 && (workerFolders().size() < 2 || CountOf(ReadFile(Manifest), "\n") < 4); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the batch ended before it was killed: " << status;
  const std::vector<std::string> left = workerFolders();
  ASSERT_EQ(left.size(), 2u);

  // Beside them: a folder of a process that runs (this one), one of another user, one of
  // another machine or container, and names that are no process's mark.
  const std::string killed = left[0].substr(0, left[0].size() - 6);  // "merivo-ID-START-MACHINE-"
  const std::string machine = killed.substr(killed.size() - 9, 8);
  const std::string running =
      "merivo-" + std::to_string(getpid()) + "-" + StartTime(getpid()) + "-" + machine + "-abcdef";
  const std::string otherUser = killed + "zzzzzz";
  const std::string otherMachine = killed.substr(0, killed.size() - 9) +
                                   (machine == "00000000" ? "11111111" : "00000000") + "-abcdef";
  for (const std::string& name : {running, otherUser, otherMachine, std::string("merivo-notes"),
                                  std::string("merivo-1-2-3-4")})
    fs::create_directory(Tmp + "/" + name);
  ASSERT_EQ(lchown((Tmp + "/" + otherUser).c_str(), 65534, 65534), 0);
  std::ofstream(Tmp + "/" + running + "/kept") << "in use";
  const auto kept = Tree(Tmp);

  const TRun again = Run(Batch(Numbers(1), Folder.File("again/<#R.I>.docx")));
  ASSERT_EQ(again.Status, 0) << again.Err;
  auto now = Tree(Tmp);
  EXPECT_EQ(now, [&] {
    auto expected = kept;
    for (const std::string& folder : left)
      std::erase_if(expected, [&](const auto& entry) { return entry.first.rfind(folder, 0) == 0; });
    return expected;
  }());
  EXPECT_EQ(ProcessesMentioning(Tmp), std::vector<std::string>{});
}

}  // namespace
}  // namespace merivo::test
