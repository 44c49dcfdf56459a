/*
 * Tests how a report opens its template through a temporary copy named after the tick count, and
 * what stays behind afterwards. The tests set the stage through process-wide hooks (registry, tick
 * source, registered Word server), run PreParse or Parse, and then look at files, registry keys,
 * clipboard and documents. Because those hooks are shared, the tests hand the tick source back
 * with nullptr and the fixture clears the registry.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/framework/Clipboard.h>
#include <merivo/framework/Registry.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/host/AutoObject.h>
#include <merivo/host/ComObj.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include "merivo/support/CallRecorder.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"

namespace merivo {
namespace {

using test::FixturePath;

const char* const kShellFolders =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kRecentDocs =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs";

// Report is declared last, so it is destroyed first, while the Word scope and the temporary folder
// still exist.
class TemplateFilesTest : public ::testing::Test {
 protected:
  TemplateFilesTest() { Report.SetFilename(FixturePath("core", "pipeline.docx")); }
  ~TemplateFilesTest() override { ClearRegistry(); }

  // The temporary copies go to a folder of the test's own: their names are fixed here.
  test::TTmpDirScope Tmp;
  test::TDocxWordScope Word;
  TMerivo Report{nullptr};
};

TEST_F(TemplateFilesTest, OpeningRemovesTheTracesOfTheTemporaryCopy) {
  test::TScratchFolder recent;
  // A fixed tick makes the copy's name known beforehand, wordrpt_777, so the shortcut to it can be
  // laid out before Parse runs.
  SetTickCountSource([] { return 777u; });
  const std::string shortcut = recent.File("wordrpt_777.LNK");
  std::ofstream(shortcut) << "link";
  {
    TRegistry registry;
    registry.OpenKey(kShellFolders, true);
    registry.WriteString("Recent", recent.Path());
    registry.OpenKey(kRecentDocs, true);
    // The list's first letter stands for the newest entry: with "ba", key b has to go and key a
    // has to stay.
    registry.WriteString("MRUList", "ba");
    ASSERT_TRUE(registry.OpenKey(std::string(kRecentDocs) + "\\a", true));
    ASSERT_TRUE(registry.OpenKey(std::string(kRecentDocs) + "\\b", true));
  }
  Report.Parse();
  SetTickCountSource(nullptr);

  EXPECT_FALSE(FileExists(shortcut));
  TRegistry registry;
  EXPECT_FALSE(registry.KeyExists(std::string(kRecentDocs) + "\\b"));
  EXPECT_TRUE(registry.KeyExists(std::string(kRecentDocs) + "\\a"));
}

TEST_F(TemplateFilesTest, WithoutRecentDocsNoKeyIsDeleted) {
  {
    TRegistry registry;
    registry.OpenKey("\\Software\\Other\\b", true);
  }
  Report.Parse();
  TRegistry registry;
  EXPECT_TRUE(registry.KeyExists("\\Software\\Other\\b"));
}

// Another run's copy under the name this millisecond gives stays that run's own.
TEST_F(TemplateFilesTest, ATakenTemporaryNameIsNeverTakenOver) {
  const test::TScratchFolder& folder = Tmp.Folder();
  const std::string others = folder.File("wordrpt_42.doc");
  std::ofstream(others) << "another run's copy";

  uint32_t tick = 42;
  // The tick stands still, so asking again yields 42 again and gives no way round the taken name.
  SetTickCountSource([&tick] { return tick; });
  try {
    Report.Parse();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(others + " and the names after it are taken"),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(Report.WordStarted());

  // The first call yields 42, which is taken, and the second 43, which is free.
  SetTickCountSource([&tick] { return tick++; });
  Report.Parse();
  EXPECT_EQ(Report.TmpFileName(), folder.File("wordrpt_43.doc"));
  // Reset comes before the content check, so that the clean-up too is shown to leave the other
  // file alone.
  Report.Reset();
  SetTickCountSource(nullptr);

  std::ifstream in(others);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "another run's copy");
}

// The main version is the number before the first dot: "16.0.17126" gives 16. With no dot, or with
// no plain number before it, the cases expect -1, as for "16", ".5" and "9a.1".
TEST_F(TemplateFilesTest, MainVersionFromTheVersionText) {
  // An application object that reports a given version text.
  class TVersionOnly : public TAutoObject {
   public:
    explicit TVersionOnly(std::string version) : TAutoObject("Application") {
      DefineGet("Version", 0, 0, [version](const TAutoArgs&) { return OleVariant(version); });
    }
  };
  struct Case {
    const char* Version;
    int Expected;
  } cases[] = {{"8.0", 8}, {"16.0.17126", 16}, {"16", -1}, {"x.0", -1}, {".5", -1}, {"9a.1", -1}};
  for (const Case& c : cases) {
    TMerivo report(nullptr);
    TMerivoTestAccess::Attach(report, OleVariant(std::make_shared<TVersionOnly>(c.Version)), {});
    EXPECT_EQ(report.GetWordMainVer(), c.Expected) << c.Version;
  }
}

TEST_F(TemplateFilesTest, ChangeFileOpenDirPassesOnlyLongerPathsUntrimmed) {
  Report.PreParse();
  test::TCallRecorder recorder;
  // The recorder goes in after PreParse, so the calls that opened the template are not in its
  // list.
  TMerivoTestAccess::Attach(Report, recorder.Wrap(Report.WordApp(), "Word"), Report.WordDoc());
  test::TScratchFolder folder;
  const std::string blankEnded = folder.File("reports ");
  std::filesystem::create_directory(blankEnded);
  // Trimmed, the first two paths leave one character and none, and no call reaches Word; the third
  // arrives with its trailing blank intact.
  Report.ChangeFileOpenDir(" /");
  Report.ChangeFileOpenDir(" \t ");
  Report.ChangeFileOpenDir(blankEnded);
  EXPECT_EQ(recorder.Lines(),
            (std::vector<std::string>{"Word.ChangeFileOpenDirectory(&\"" + blankEnded + "\")"}));
}

// Wraps an automation object and fails one member of the objects reached from it.
class TFailingMember : public IDispatch {
 public:
  TFailingMember(DispatchPtr target, std::string member)
      : FTarget(std::move(target)), FMember(std::move(member)) {}
  // The name is checked before the call is passed on, so the target does not see the failing
  // member. A Selection comes back wrapped again with the same member name: Paste on the
  // application's Selection thus throws, while other results pass through as they are.
  OleVariant Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) override {
    if (SameText(member.Str(), FMember))
      throw EOleException("Selection." + member.Str() + ": clipboard is locked");
    OleVariant result = FTarget->Invoke(member, kind, args);
    if (result.VarType() == OleVariant::TVarType::Dispatch && SameText(member.Str(), "Selection")) {
      return OleVariant(std::make_shared<TFailingMember>(result.AsDispatch(), FMember));
    }
    return result;
  }

 private:
  DispatchPtr FTarget;
  std::string FMember;
};

TEST_F(TemplateFilesTest, AFailedPasteLeavesNoDocumentBehind) {
  OleVariant realApp;
  // realApp keeps hold of the unwrapped application, so the test can count its documents after the
  // report has failed.
  RegisterOleServer(wordproc::kWordProgId, [&realApp] {
    realApp = OleVariant(wordproc::CreateWordApplication(std::make_shared<wordproc::TDocxFiles>()));
    return std::make_shared<TFailingMember>(realApp.AsDispatch(), "Paste");
  });
  Clipboard().SetAsText("before");
  try {
    Report.Parse();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Selection.Paste: clipboard is locked");
  }
  EXPECT_FALSE(Report.WordStarted());
  EXPECT_EQ(realApp.Get("Documents").Get("Count").AsInteger(), 0);
  EXPECT_EQ(Clipboard().AsText(), "");
}

// Each thread has its own clipboard: components opening different templates at once each
// get their own template's text, however their copies and pastes interleave.
TEST_F(TemplateFilesTest, TemplatesOpenedOnSeveralThreadsAtOnceKeepTheirOwnText) {
  const std::vector<std::string> templates = {FixturePath("core", "pipeline.docx"),
                                              FixturePath("tables", "letter.docx")};
  std::vector<std::string> expected;
  for (const std::string& file : templates) {
    Report.SetFilename(file);
    Report.PreParse();
    expected.push_back(Report.WordDoc().Get("Content").Get("Text").AsString());
    Report.Reset();
  }
  // With equal texts a mix-up could not be noticed. The check stands before the threads start,
  // because returning with a joinable thread would end the process.
  ASSERT_NE(expected[0], expected[1]);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // t is copied because the loop changes it; the rest is captured by reference and lives until
    // the joins below. Threads with even t use the first template, odd ones the second.
    threads.emplace_back([&, t] {
      TMerivo report(nullptr);
      report.SetFilename(templates[t % 2]);
      for (int run = 0; run < 60; ++run) {
        report.PreParse();
        if (report.WordDoc().Get("Content").Get("Text").AsString() != expected[t % 2])
          ++wrong;
        report.Reset();
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace merivo
