#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <merivo/framework/SystemCalls.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/SavedTemplate.h"

namespace merivo {
namespace {

namespace fs = std::filesystem;
using test::Merivo;
using test::ReadFile;
using test::TRun;
using wordproc::test::Listing;
using wordproc::test::ProcessesMentioning;

const std::string kRoot = MERIVO_SOURCE_DIR;

// Uses lstat, so a symbolic link reports its own type and not that of the file it points to. If
// the file does not exist, info stays zeroed and the result 0 matches no S_IS... test.
mode_t ModeOf(const std::string& fileName) {
  struct stat info {};
  lstat(fileName.c_str(), &info);
  return info.st_mode;
}

// Each test has an output folder and a temporary folder of its own (TMPDIR), so that
// what a run leaves behind shows.
class FileSafety : public ::testing::Test {
 protected:
  FileSafety() {
    fs::create_directory(OutFolder);
    fs::create_directory(TmpFolder);
    test::SaveTemplate(test::TTestDocument().Text("Dear <#Name>"), Template);
  }
  std::string Out(const std::string& name) const { return OutFolder + "/" + name; }
  // The prefix is shell text put straight before the TMPDIR assignment, so commands in it must end
  // with a semicolon, as "ulimit -f 4;" does.
  TRun Run(std::vector<std::string> args, const std::string& shellPrefix = "") const {
    args.insert(args.begin(), "render");
    return Merivo(args, Folder, "/dev/null", shellPrefix + " TMPDIR=" + test::Quote(TmpFolder));
  }

  // Must stay the first member: the three paths below are built from it, and members are
  // initialised in the order of their declaration.
  test::TScratchFolder Folder;
  std::string OutFolder = Folder.File("out");
  std::string TmpFolder = Folder.File("tmp");
  std::string Template = Folder.File("letter.docx");
};

TEST_F(FileSafety, OutputThatIsNoRegularFileIsNeverReplaced) {
  // Nothing reads this pipe, so a command that opened it for writing in the ordinary way would
  // hang here and not reach its message.
  ASSERT_EQ(mkfifo(Out("pipe.docx").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", Out("null.docx"));
  fs::create_directory(Out("folder.docx"));
  struct Case {
    std::string Name;
    std::string Kind;
  } cases[] = {
      {"pipe.docx", "a FIFO (named pipe)"}, {"null.docx", "a device"}, {"folder.docx", "a folder"}};
  // Taken once the three odd outputs are in place, so an extra file or a lost one shows in the
  // comparison at the end.
  const std::vector<std::string> before = Listing(OutFolder);
  for (const Case& c : cases) {
    // The first pass is the run without --force; --quiet just fills the argument's place.
    for (const char* force : {"--quiet", "--force"}) {
      const TRun run = Run({Template, "-o", Out(c.Name), force});
      EXPECT_EQ(run.Status, 1) << c.Name;
      EXPECT_NE(run.Err.find(Out(c.Name) + " is not a regular file: it is " + c.Kind),
                std::string::npos)
          << run.Err;
    }
  }
  // A regular file put in place of the pipe would keep its name and pass the listing check, so the
  // types are checked as well.
  EXPECT_TRUE(S_ISFIFO(ModeOf(Out("pipe.docx"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(Out("null.docx"))));
  // A run as root could replace the device itself through the link, which a look at the link would
  // not show.
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
  EXPECT_EQ(Listing(OutFolder), before);
  EXPECT_TRUE(Listing(TmpFolder).empty());
}

// A replaced report keeps the permission bits of the file it replaces; through a
// symbolic link, the file it points to is replaced and the link stays.
TEST_F(FileSafety, ReplacingKeepsPermissionsAndLinks) {
  struct Case {
    std::string Out;     // given with -o
    std::string Target;  // the file that gets the report
    mode_t Mode;
  } cases[] = {
      {"private.docx", "private.docx", 0600},
      {"link.docx", "shared.docx", 0640},
      {"relative.docx", "sub/deep.docx", 0604},
  };
  fs::create_directory(Out("sub"));
  fs::create_symlink(Out("shared.docx"), Out("link.docx"));
  // The system resolves a relative link from the folder the link lies in, so this one means
  // out/sub/deep.docx, whatever the command's working folder is.
  fs::create_symlink("sub/deep.docx", Out("relative.docx"));
  for (const Case& c : cases) {
    std::ofstream(Out(c.Target)) << "old";
    // Set with chmod because the umask would cut a mode given at creation. Under the usual umask
    // 022 a newly made file gets 0644, which is none of the three modes, so a match means the bits
    // were carried over.
    ASSERT_EQ(chmod(Out(c.Target).c_str(), c.Mode), 0);
    const TRun run = Run({Template, "-o", Out(c.Out), "--force", "--set", "Name=Ada"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(test::Stories(Out(c.Target))[0], "Dear Ada\r") << c.Out;
    // The mask drops the file type bits and leaves the permissions with setuid, setgid and sticky.
    EXPECT_EQ(ModeOf(Out(c.Target)) & 07777, c.Mode) << c.Out;
    // Out and Target differ just in the two link cases, so this expects a link there and a regular
    // file for private.docx.
    EXPECT_EQ(S_ISLNK(ModeOf(Out(c.Out))), c.Out != c.Target) << c.Out;
  }
  EXPECT_EQ(Listing(OutFolder), (std::vector<std::string>{"link.docx", "private.docx",
                                                          "relative.docx", "shared.docx", "sub"}));
  EXPECT_EQ(Listing(Out("sub")), std::vector<std::string>{"deep.docx"});
  EXPECT_TRUE(Listing(TmpFolder).empty());
}

TEST_F(FileSafety, TemplateThatIsNoFileIsNamedForWhatItIs) {
  ASSERT_EQ(mkfifo(Folder.File("pipe.docx").c_str(), 0644), 0);
  // Reading /dev/zero has no end, so a command that began to copy it would fill the disk before it
  // could complain.
  fs::create_symlink("/dev/zero", Folder.File("zero.docx"));
  std::ofstream(Folder.File("text.docx")) << "not a document";
  struct Case {
    std::string Template;
    std::string Message;
  } cases[] = {
      {Folder.Path(), "Template " + Folder.Path() + " is a folder, not a file"},
      {Folder.File("pipe.docx"), "Template " + Folder.File("pipe.docx") + " is a FIFO"},
      {Folder.File("zero.docx"), "Template " + Folder.File("zero.docx") + " is a device"},
      {Folder.File("none.docx"), "Template " + Folder.File("none.docx") + " not found!"},
      // The message names the file the user gave, not the temporary copy.
      {Folder.File("text.docx"), "Cannot read " + Folder.File("text.docx") + ": "},
  };
  for (const Case& c : cases) {
    const TRun run = Run({c.Template, "-o", Out("report.docx")});
    EXPECT_EQ(run.Status, 1) << c.Template;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // Temporary copies have names starting with wordrpt_, so finding that text would mean an
    // internal path reached the user.
    EXPECT_EQ(run.Err.find("wordrpt_"), std::string::npos) << run.Err;
  }
  EXPECT_TRUE(Listing(OutFolder).empty());
  EXPECT_TRUE(Listing(TmpFolder).empty());
}

// A file size limit makes writing the temporary copy fail as a full disk would.
TEST_F(FileSafety, FailingTemporaryCopyIsReportedAndLeavesNothing) {
  const std::string invoice = kRoot + "/examples/invoice/invoice.docx";
  ASSERT_GT(fs::file_size(invoice), 4096u);
  const TRun run = Run({invoice, "-o", Out("report.docx")}, "trap '' XFSZ; ulimit -f 4;");
  EXPECT_EQ(run.Status, 1);
  // The copy goes into the run's own folder in the temporary folder.
  EXPECT_NE(run.Err.find("Cannot make a temporary copy of " + invoice + ": cannot write " +
                         TmpFolder + "/merivo-"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("/wordrpt_"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("File too large"), std::string::npos) << run.Err;
  EXPECT_TRUE(Listing(OutFolder).empty());
  EXPECT_TRUE(Listing(TmpFolder).empty());
}

// A run of the example invoice with many rows, started in the background.
class SignalledRun : public FileSafety {
 protected:
  // The query makes its 100000 rows itself, to keep the run busy long enough to be caught; row 4,
  // for example, has qty 4 and amount 6.0. The program goes first because the callers take a whole
  // command line, and --force lets the run replace the old report.
  std::vector<std::string> Args() const {
    std::vector<std::string> args = test::InvoiceArgs(
        Out("invoice.docx"), Database,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "SELECT 'item ' || i AS description, i AS qty, 1.5 AS price, i * 1.5 AS amount FROM n");
    args.insert(args.begin(), MERIVO_COMMAND);
    args.insert(args.end(), {"--force", "-q"});
    return args;
  }
  pid_t Start(std::vector<std::string> args) { return test::StartMerivo(args, TmpFolder); }
  // Returns the raw wait status, to be taken apart with WIFSIGNALED and WTERMSIG. It also reaps
  // the child, so call it once for each pid.
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  std::string Database = test::MakeShopDatabase(Folder);

  // Waits until the run's temporary copy of the template is there, in the run's folder.
  bool CopyAppears() const {
    for (int i = 0; i < 20000; ++i) {
      std::error_code error;
      for (fs::recursive_directory_iterator it(TmpFolder, error), end; !error && it != end;
           it.increment(error)) {
        if (it->path().filename().string().rfind("wordrpt_", 0) == 0)
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(SignalledRun, InterruptedRunLeavesTheOldReportAndNothingElse) {
  std::ofstream(Out("invoice.docx")) << "old report";
  ASSERT_EQ(chmod(Out("invoice.docx").c_str(), 0640), 0);
  struct Case {
    int Signal;
    int DelayMs;  // after the temporary copy is there
  } cases[] = {{SIGINT, 0}, {SIGTERM, 300}};
  for (const Case& c : cases) {
    const pid_t pid = Start(Args());
    ASSERT_TRUE(CopyAppears());
    std::this_thread::sleep_for(std::chrono::milliseconds(c.DelayMs));
    // The child has not been reaped yet, so the pid still belongs to it even if it has already
    // ended.
    kill(pid, c.Signal);
    const int status = Wait(pid);
    // The run has to clean up and then still die of the signal itself; an ordinary exit with a
    // code such as 130 fails here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal: " << status;
    EXPECT_EQ(WTERMSIG(status), c.Signal);
    EXPECT_TRUE(Listing(TmpFolder).empty()) << Listing(TmpFolder)[0];
    EXPECT_EQ(Listing(OutFolder), std::vector<std::string>{"invoice.docx"});
    EXPECT_EQ(ReadFile(Out("invoice.docx")), "old report");
    EXPECT_EQ(ModeOf(Out("invoice.docx")) & 07777, 0640u);
  }
}

// LibreOffice, converting a slow template, goes with the command and takes its folders.
TEST_F(SignalledRun, InterruptedConversionLeavesNoProgramAndNoFolder) {
  std::string rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 400000; ++i)
    rtf += i % 3 ? "alpha " : "beta ";
  std::ofstream(Folder.File("slow.rtf")) << rtf << "}";
  const pid_t pid =
      Start({MERIVO_COMMAND, "render", Folder.File("slow.rtf"), "-o", Out("slow.docx"), "-q"});
  bool converting = false;
  for (int i = 0; i < 600 && !converting; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    converting = !ProcessesMentioning(TmpFolder).empty();
  }
  ASSERT_TRUE(converting) << "LibreOffice did not start";
  kill(pid, SIGTERM);
  const int status = Wait(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // The command ends only once all of LibreOffice is gone.
  const std::vector<std::string> left = ProcessesMentioning(TmpFolder);
  EXPECT_EQ(left, std::vector<std::string>{});
  EXPECT_EQ(Listing(TmpFolder), std::vector<std::string>{});
  EXPECT_EQ(Listing(OutFolder), std::vector<std::string>{});
  for (const std::string& process : left)  // "pid: command line"
    kill(std::stoi(process), SIGKILL);
}

// A file size limit that the report passes kills the run while it writes the report
// (SIGXFSZ), as SIGKILL would: no handler runs, yet nothing half-written shows.
TEST_F(SignalledRun, RunKilledWhileWritingShowsNoHalfWrittenReport) {
  std::ofstream(Out("invoice.docx")) << "old report";
  // SIGXFSZ dumps core by default, hence the core limit of 0. The exec replaces the shell, so the
  // signal strikes the process that system waits for.
  std::string command =
      "ulimit -c 0; ulimit -f 200; export TMPDIR=" + test::Quote(TmpFolder) + "; exec";
  for (const std::string& arg : Args())
    command += " " + test::Quote(arg);
  const int status = std::system(command.c_str());
  // Where a shell stays in between, it reports the death as exit code 128 plus the signal number.
  // The temporary folder is not checked, since a run killed this way cannot clear it.
  EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 128 + SIGXFSZ) << status;
  EXPECT_EQ(Listing(OutFolder), std::vector<std::string>{"invoice.docx"});
  EXPECT_EQ(ReadFile(Out("invoice.docx")), "old report");
}

}  // namespace
}  // namespace merivo
