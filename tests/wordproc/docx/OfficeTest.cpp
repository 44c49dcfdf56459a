#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DocxTestSupport.h"
#include "merivo/host/OleVariant.h"
#include "wordproc/docx/AtomicFile.h"
#include "wordproc/docx/FileFormat.h"
#include "wordproc/docx/Office.h"

namespace merivo::wordproc {
namespace {

using test::FailureOf;

namespace fs = std::filesystem;

// Each test gets its own settings and folder, and gives the settings back.
class Office : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = OfficeSettings();
    FFile = FFolder.Path() + "/report.html";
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
  OfficeSettings().PrintCommand = "cp -t '" + FFolder.Path() + "/spool'";
  PrintWithOffice(FFile);
  EXPECT_TRUE(fs::exists(FFolder.Path() + "/spool/report.html"));

  OfficeSettings().PrintCommand = "echo printer on fire >&2; false";
  std::string message = FailureOf([&] { PrintWithOffice(FFile); });
  EXPECT_NE(message.find("printer on fire"), std::string::npos) << message;
  EXPECT_NE(message.find(FFile), std::string::npos) << message;
}

TEST_F(Office, ViewerFailureNamesTheSavedFile) {
  OfficeSettings().ViewerCommand = "true";
  EXPECT_NO_THROW(ShowInViewer(FFile));
  for (const char* viewer : {"false", "no-such-viewer-program"}) {
    OfficeSettings().ViewerCommand = viewer;
    std::string message = FailureOf([&] { ShowInViewer(FFile); });
    EXPECT_NE(message.find("saved as " + FFile), std::string::npos) << message;
    EXPECT_NE(message.find(viewer), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace merivo::wordproc
