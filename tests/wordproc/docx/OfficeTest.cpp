#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <signal.h>
#include <unistd.h>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/FileFormat.h>
#include <merivo/wordproc/docx/Office.h>
#include "DocxTestSupport.h"

namespace merivo::wordproc {
namespace {

using test::FailureOf;
using test::Listing;
using test::ProcessesMentioning;

namespace fs = std::filesystem;

// Each test gets its own settings and folder, and gives the settings back.
class Office : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy, not a reference: the tests change the shared settings in place, and TearDown assigns
    // this copy back.
    FSaved = OfficeSettings();
    FFile = FFolder.Path() + "/report.html";
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before another program reads it.
    std::ofstream(FFile) << "<html><body><p>Hello office</p></body></html>";
  }
  void TearDown() override { OfficeSettings() = FSaved; }

  TOfficeSettings FSaved;
  TTempFolder FFolder;
  std::string FFile;
};

TEST_F(Office, ConvertsThroughLibreOffice) {
  std::string out = ConvertWithOffice(FFile, "docx", FFolder.Path(), ".html files", FFile);
  EXPECT_EQ(fs::path(out).filename(), "report.docx");
  EXPECT_EQ(DetectFormat(ReadWholeFile(out)), TFileFormat::Docx);
}

TEST_F(Office, MissingLibreOfficeIsNamed) {
  OfficeSettings().OfficeProgram = "no-such-office-program";
  // The fourth argument words the kind of file in the message and the fifth is the name shown to
  // the user, which may differ from the path converted.
  std::string message = FailureOf(
      [&] { ConvertWithOffice(FFile, "docx", FFolder.Path(), ".rtf files", "shown.rtf"); });
  EXPECT_NE(message.find("LibreOffice is needed for .rtf files"), std::string::npos) << message;
  EXPECT_NE(message.find("shown.rtf"), std::string::npos) << message;
}

TEST_F(Office, FailedConversionIsAnError) {
  std::string bad = FFolder.Path() + "/missing.doc";
  std::string message =
      FailureOf([&] { ConvertWithOffice(bad, "docx", FFolder.Path(), ".doc files", bad); });
  EXPECT_NE(message.find("Cannot convert " + bad), std::string::npos) << message;
}

TEST_F(Office, PrintCommandGetsTheFile) {
  fs::create_directory(FFolder.Path() + "/spool");
  // cp -t takes the target folder first, which leaves the file to print as the last argument. The
  // quotes keep a folder with spaces in one word.
  OfficeSettings().PrintCommand = "cp -t '" + FFolder.Path() + "/spool'";
  PrintWithOffice(FFile);
  EXPECT_TRUE(fs::exists(FFolder.Path() + "/spool/report.html"));

  // The text goes to stderr and false sets the failing exit status; the error has to carry that
  // text along with the file's name.
  OfficeSettings().PrintCommand = "echo printer on fire >&2; false";
  std::string message = FailureOf([&] { PrintWithOffice(FFile); });
  EXPECT_NE(message.find("printer on fire"), std::string::npos) << message;
  EXPECT_NE(message.find(FFile), std::string::npos) << message;
}

TEST_F(Office, ViewerFailureNamesTheSavedFile) {
  OfficeSettings().ViewerCommand = "true";
  EXPECT_NO_THROW(ShowInViewer(FFile));
  // One viewer starts and exits with a failure, the other cannot be started at all; both must tell
  // the user where the file was saved.
  for (const char* viewer : {"false", "no-such-viewer-program"}) {
    OfficeSettings().ViewerCommand = viewer;
    std::string message = FailureOf([&] { ShowInViewer(FFile); });
    EXPECT_NE(message.find("saved as " + FFile), std::string::npos) << message;
    EXPECT_NE(message.find(viewer), std::string::npos) << message;
  }
}

// A temporary folder of the test's own for the layer and for LibreOffice while it lives.
class TTempDirScope {
 public:
  // An empty FOld stands for a TMPDIR that was not set, so the destructor unsets it again.
  TTempDirScope() : FOld(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
    fs::create_directory(FPath);
    setenv("TMPDIR", FPath.c_str(), 1);
  }
  ~TTempDirScope() {
    FOld.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", FOld.c_str(), 1);
    fs::remove_all(FPath);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FOld;
  // Initialized before the constructor's body sets TMPDIR, so the folder lies in the previous
  // temporary folder. The process id keeps parallel test processes apart, but two scopes alive in
  // one process would share the path.
  std::string FPath = fs::temp_directory_path() / ("merivo-tmpdir-" + std::to_string(getpid()));
};

// A one-paragraph RTF file that keeps LibreOffice busy for far longer than a second.
std::string SlowRtf(const std::string& folder) {
  std::string text = "{\\rtf1\\ansi ";
  const char* words[] = {"alpha ", "beta ", "gamma ", "delta "};
  for (int i = 0; i < 400000; ++i) {
    text += words[(i / 3 + i) % 4];
  }
  const std::string path = folder + "/slow.rtf";
  std::ofstream(path) << text << "}";
  return path;
}

// Runs inside a signal handler, so StopOfficeChildren has to keep to async-signal-safe calls.
void StopOnSignal(int) {
  StopOfficeChildren();
}

TEST_F(Office, RunsBeyondTheTimeLimitOrStoppedBySignalEndWithNothingLeft) {
  const std::string rtf = SlowRtf(FFolder.Path());
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "signal" : "time limit");
    TTempDirScope tmp;
    struct sigaction action {};
    struct sigaction before {};
    action.sa_handler = StopOnSignal;
    sigaction(SIGALRM, &action, &before);
    // The limit of 120 s lies far beyond the alarm at 2 s, so in the signal round the signal comes
    // first; the other round sets no alarm and runs into its limit of 1 s.
    OfficeSettings().OfficeTimeLimit = std::chrono::seconds(bySignal ? 120 : 1);
    if (bySignal) {
      alarm(2);
    }
    std::string message = FailureOf([&] {
      ConvertWithOffice(rtf, "docx", tmp.Path() + "/out", ".rtf files", "/home/ada/big.rtf");
    });
    // The alarm is cancelled before the old handler returns, because an alarm arriving under
    // SIGALRM's default action would end the test process.
    alarm(0);
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_EQ(message, bySignal ? "Cannot convert /home/ada/big.rtf to docx with LibreOffice: "
                                  "LibreOffice was stopped"
                                : "Cannot convert /home/ada/big.rtf to docx with LibreOffice: "
                                  "LibreOffice did not finish within 1 s and was stopped");
    // The scope's folder has a name of its own, so a process still mentioning it was started by
    // this conversion.
    EXPECT_EQ(ProcessesMentioning(tmp.Path()), std::vector<std::string>{});
    // The folder of the output is the caller's.
    fs::remove_all(tmp.Path() + "/out");
    EXPECT_EQ(Listing(tmp.Path()), std::vector<std::string>{});
  }
}

TEST_F(Office, FailureNamesTheUsersFileWithoutLibreOfficesNoise) {
  const std::string rtf = FFolder.Path() + "/document.rtf";
  std::ofstream(rtf) << "{\\rtf1";
  const std::string message = FailureOf(
      [&] { ConvertWithOffice(rtf, "docx", FFolder.Path() + "/out", ".rtf files", "letter.rtf"); });
  // Compared whole, so any further output of LibreOffice in the message, or the working name
  // document.rtf, fails the test.
  EXPECT_EQ(message,
            "Cannot convert letter.rtf to docx with LibreOffice: Error: source file could not be "
            "loaded");
}

}  // namespace
}  // namespace merivo::wordproc
