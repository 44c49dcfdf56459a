/*
 * Checks the pool that converts documents with long-running LibreOffice processes: parallel
 * conversions, replacement of dead or hung processes, refusals, deadlines and a missing
 * interpreter. One test converts with LibreOffice itself; those on failures use a small Python
 * script that speaks the same line-by-line JSON and fails once on demand. The fixture points
 * TMPDIR at a folder of its own before a pool is built, so that files left behind can be listed
 * once the pool is gone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <merivo/batch/ConverterPool.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Process.h>
#include "DocxTestSupport.h"

namespace merivo::batch {
namespace {

namespace fs = std::filesystem;
using wordproc::test::DocumentXml;
using wordproc::test::Listing;
using wordproc::test::MakeDocx;

// The text goes into the XML unescaped, so callers must pass none with markup characters.
std::string Paragraph(const std::string& text) {
  return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The smallest document that the pool is given: one paragraph whose text tells which input a
// result came from.
std::string Letter(const std::string& text) {
  return MakeDocx({{"word/document.xml", DocumentXml(Paragraph(text))}});
}

// The text of a PDF as pdftotext reads it.
std::string PdfText(const std::string& pdf, const std::string& folder) {
  // One fixed name, overwritten by each call, so this is to be called from one thread at a time.
  const std::string file = folder + "/text.pdf";
  wordproc::WriteFileAtomically(file, pdf);
  wordproc::TProcessResult result;
  EXPECT_TRUE(wordproc::RunProcess({"pdftotext", file, "-"}, result));
  return result.Output;
}

// Each test runs its pools under a temporary folder of its own, which they must leave
// empty.
class ConverterPool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. The path is worked out
    // before TMPDIR changes, so it lies in the usual temporary folder.
    FFolder = (fs::temp_directory_path() / ("pool-test-" + std::to_string(::getpid()))).string();
    fs::create_directories(FFolder + "/tmp");
    const char* old = ::getenv("TMPDIR");
    // An unset TMPDIR and an empty one are both kept as "", and TearDown unsets the variable for
    // either.
    FOldTmp = old ? old : "";
    ::setenv("TMPDIR", (FFolder + "/tmp").c_str(), 1);
  }
  // Puts TMPDIR back before removing the folder it points to, so that it does not go on naming a
  // folder that is gone.
  void TearDown() override {
    if (FOldTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", FOldTmp.c_str(), 1);
    fs::remove_all(FFolder);
  }
  std::vector<std::string> LeftInTmp() const { return Listing(FFolder + "/tmp"); }

  // A stand-in for Python with the bridge: it converts by copying the input, and the
  // first conversion after the file named by the control folder's "next" appears hangs,
  // kills its process group or is refused, as that file says.
  TConverterSettings StandIn(const std::string& next = "") {
    const std::string control = FFolder + "/control";
    fs::create_directories(control);
    // Without a failure asked for, no file is written and the script converts from the start.
    if (!next.empty())
      std::ofstream(control + "/next") << next;
    const std::string bridge = FFolder + "/stand-in.py";
    // Renaming the file claims it: only one process can succeed, so the failure happens once and
    // the process that replaces the failed one converts normally. The ready line comes before any
    // request is read.
    std::ofstream(bridge) << R"(import json, os, shutil, signal, sys, time
control = sys.argv[1]
print(json.dumps({"ready": True}), flush=True)
for line in sys.stdin:
    request = json.loads(line)
    what = ""
    try:
        mine = control + "/taken-%d" % os.getpid()
        os.rename(control + "/next", mine)
        what = open(mine).read().strip()
    except OSError:
        pass
    if what == "hang":
        time.sleep(3600)
    if what == "die":
        os.killpg(0, signal.SIGKILL)
    if what == "refuse":
        print(json.dumps({"error": "General Error"}), flush=True)
        continue
    shutil.copy(request["in"], request["out"])
    print(json.dumps({"ok": True}), flush=True)
)";
    const std::string python = FFolder + "/python";
    // The pool starts this file as its Python. It ignores the arguments it gets and runs the
    // script instead; exec keeps the process id, so signals reach the script itself.
    std::ofstream(python) << "#!/bin/sh\nexec /usr/bin/python3 '" << bridge << "' '" << control
                          << "'\n";
    fs::permissions(python, fs::perms::owner_all);
    TConverterSettings settings;
    settings.Python = python;
    // Short, so that the hang, which sleeps for an hour, is noticed within seconds.
    settings.TimeLimit = std::chrono::seconds(3);
    return settings;
  }

  std::string FFolder;
  std::string FOldTmp;
};

TEST_F(ConverterPool, ConvertsToPdfAndOdtOnWarmLibreOffice) {
  {
    TConverterSettings settings;
    // Fewer instances than the four conversions started below, so some of them must wait for a
    // free one.
    settings.Instances = 2;
    TConverterPool pool(settings);
    // Several threads at once, each getting its own document back.
    std::vector<std::future<std::string>> pdfs;
    for (int i = 0; i < 4; ++i) {
      pdfs.push_back(std::async(std::launch::async, [&pool, i] {
        return pool.Convert(Letter("Dear reader " + std::to_string(i)), "pdf", "letter.docx");
      }));
    }
    for (int i = 0; i < 4; ++i) {
      const std::string pdf = pdfs[i].get();
      // The search is tied to position 0, so this checks that the result begins as a PDF does.
      EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
      EXPECT_NE(PdfText(pdf, FFolder).find("Dear reader " + std::to_string(i)), std::string::npos);
    }
    const std::string odt = pool.Convert(Letter("In ODF"), "odt", "letter.docx");
    // An ODF package keeps its media type uncompressed near the start, so it can be found in the
    // raw bytes.
    EXPECT_NE(odt.find("application/vnd.oasis.opendocument.text"), std::string::npos);
    EXPECT_TRUE(pool.Ready());
    EXPECT_EQ(pool.Restarts(), 0);
    EXPECT_EQ(pool.Busy(), 0);

    // A LibreOffice killed while it waits is replaced, and the conversions go on.
    const std::vector<pid_t> offices = wordproc::test::OfficesMentioning(FFolder + "/tmp");
    // One process per instance, found by the temporary folder that their command lines mention.
    ASSERT_EQ(offices.size(), 2u);
    ::kill(offices[0], SIGKILL);
    // More conversions than instances, so the killed one cannot be passed over merely by luck of
    // the turn.
    for (int i = 0; i < 3; ++i)
      EXPECT_NE(PdfText(pool.Convert(Letter("After the kill"), "pdf", "a.docx"), FFolder)
                    .find("After the kill"),
                std::string::npos);
    // The replacement is counted in the background, so this waits up to 200 × 50 ms, 10 seconds,
    // for it.
    for (int i = 0; i < 200 && pool.Restarts() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pool.Restarts(), 1);
    EXPECT_THROW(pool.Convert(Letter("x"), "html", "a.docx"), Exception);
  }
  // Looked at only after the block has destroyed the pool, which is when its processes and files
  // must be gone.
  EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
  EXPECT_EQ(wordproc::test::ProcessesMentioning(FFolder + "/tmp"), std::vector<std::string>{});
}

TEST_F(ConverterPool, HungOrDeadLibreOfficeIsReplacedAndTheDocumentTriedOnAnother) {
  for (const char* failure : {"hang", "die"}) {
    SCOPED_TRACE(failure);
    TConverterSettings settings = StandIn(failure);
    {
      TConverterPool pool(settings);
      // The script copies its input, so a result that begins with PK, as a zip file does, is the
      // document itself, converted on the second attempt.
      EXPECT_EQ(pool.Convert(Letter("Kept"), "pdf", "a.docx").substr(0, 2), "PK");
      EXPECT_EQ(pool.Restarts(), 1);
    }
    EXPECT_EQ(wordproc::test::ProcessesMentioning(FFolder + "/stand-in.py"),
              std::vector<std::string>{});
    EXPECT_EQ(LeftInTmp(), std::vector<std::string>{});
  }
}

TEST_F(ConverterPool, RefusalIsNotTriedAgain) {
  TConverterPool pool(StandIn("refuse"));
  try {
    pool.Convert(Letter("x"), "pdf", "report.pdf");
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message gives the name passed by the caller, not that of a temporary file.
    EXPECT_STREQ(e.what(), "Cannot convert report.pdf to pdf with LibreOffice: General Error");
  }
  // A refusal is an answer about the document: the process is sound and stays.
  EXPECT_EQ(pool.Restarts(), 0);
  EXPECT_NO_THROW(pool.Convert(Letter("x"), "pdf", "report.pdf"));
}

TEST_F(ConverterPool, DeadlineStopsTheConversionAndItsLibreOffice) {
  TConverterSettings settings = StandIn("hang");
  // Far above the deadline of one second, so that only the deadline can end this conversion.
  settings.TimeLimit = std::chrono::seconds(60);
  TConverterPool pool(settings);
  EXPECT_THROW(pool.Convert(Letter("x"), "pdf", "a.docx",
                            std::chrono::steady_clock::now() + std::chrono::seconds(1)),
               EConversionTimeLimit);
  // The hung one is replaced; the next conversion is served.
  EXPECT_NO_THROW(pool.Convert(Letter("x"), "pdf", "a.docx"));
}

TEST_F(ConverterPool, MissingBridgeIsNamed) {
  TConverterSettings settings;
  settings.Python = "no-such-python";
  // Building the pool does not throw for an interpreter that cannot be started; the error comes
  // from the conversion and names the program.
  TConverterPool pool(settings);
  try {
    pool.Convert(Letter("x"), "pdf", "a.docx");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-python"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(pool.Ready());
}

}  // namespace
}  // namespace merivo::batch
