/*
 * Checks what can be done with a report around a run: saving, showing, previewing, printing and
 * resetting it. Parse starts the word processor and opens the document that the later calls work
 * on, and Reset gives both up, so SaveDoc has nothing to save before the one or after the other.
 * Tests that look at the calls use Record after Parse, because it wraps the objects that Parse
 * created. TAnswer stands in for the user when SaveDoc asks about an existing file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <merivo/core/Merivo.h>
#include <merivo/framework/Dialogs.h>
#include <merivo/framework/Forms.h>
#include <merivo/framework/SystemCalls.h>
#include "merivo/support/CallRecorder.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::FixturePath;

// Reads the bytes unchanged. A file that can't be opened gives an empty string.
std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Answers the overwrite question with a fixed result and counts the questions.
class TAnswer {
 public:
  explicit TAnswer(TModalResult answer) {
    SetMessageDlgHandler([this, answer](const std::string& message, TMsgDlgType, TMsgDlgButtons) {
      FQuestions.push_back(message);
      return answer;
    });
  }
  // The handler points to this object, so it has to go first. It also means that two answers can't
  // overlap: the end of one removes the handler of the other.
  ~TAnswer() { SetMessageDlgHandler(nullptr); }
  const std::vector<std::string>& Questions() const { return FQuestions; }

 private:
  std::vector<std::string> FQuestions;
};

class OutputTest : public ::testing::Test {
 protected:
  OutputTest() {
    Report.SetFilename(FixturePath("core", "pipeline.docx"));
    Report.CustTagValues().Add("Name=Ada");
  }

  // Puts a recorder between the component and its word processor.
  void Record() {
    TMerivoTestAccess::Attach(Report, Recorder.Wrap(Report.WordApp(), "Word"),
                              Recorder.Wrap(Report.WordDoc(), "Doc"));
  }

  // Members are destroyed in reverse order, so the report goes while the word processor, the
  // folder and the recorder still exist.
  test::TDocxWordScope Word;
  test::TScratchFolder Folder;
  test::TCallRecorder Recorder;
  TMerivo Report{nullptr};
};

TEST_F(OutputTest, SaveDocAnsweredNoChangesNothing) {
  const std::string out = Folder.File("letter.docx");
  // The temporary stream closes at the end of the statement, so the content is on disk before
  // SaveDoc looks for the file.
  std::ofstream(out) << "old content";
  Report.Parse();
  Record();
  TAnswer no(mrNo);
  std::vector<int> cursors;
  Screen().SetOnCursorChange([&cursors](int cursor) { cursors.push_back(cursor); });
  Report.SaveDoc(out);
  // The handler refers to a local vector and must not outlive it.
  Screen().SetOnCursorChange(nullptr);
  EXPECT_EQ(no.Questions(),
            (std::vector<std::string>{"File " + out + " already exists. Overwrite?"}));
  EXPECT_EQ(ReadFile(out), "old content");
  EXPECT_TRUE(Recorder.Lines().empty());
  // The question comes before the wait cursor and before any call to the word processor, so a "no"
  // leaves no trace.
  EXPECT_TRUE(cursors.empty());
}

TEST_F(OutputTest, SaveDocReplacesUnlessTheAnswerIsNo) {
  const std::string out = Folder.File("letter.docx");
  Report.Parse();
  // A dialog that ends without a choice counts as consent, just like "yes".
  for (const TModalResult answer : {mrYes, mrNone}) {
    std::ofstream(out) << "old content";
    TAnswer given(answer);
    Report.SaveDoc(out);
    EXPECT_EQ(given.Questions().size(), 1u);
    // A .docx file is a ZIP archive and starts with "PK", which proves that the old text was
    // replaced.
    EXPECT_EQ(ReadFile(out).substr(0, 2), "PK") << "answer " << answer;
  }
}

TEST_F(OutputTest, SaveDocToANewNameAsksNothingAndHandsTheFolderOver) {
  const std::string out = Folder.File("new.docx");
  Report.Parse();
  Record();
  TAnswer yes(mrYes);
  std::vector<int> cursors;
  Screen().SetOnCursorChange([&cursors](int cursor) { cursors.push_back(cursor); });
  Report.SaveDoc(out);
  Screen().SetOnCursorChange(nullptr);
  EXPECT_TRUE(yes.Questions().empty());
  EXPECT_EQ(cursors, (std::vector<int>{crHourGlass, crDefault}));
  // The path is split: the folder, with its trailing slash, is set first and the document is then
  // saved under the bare file name.
  EXPECT_EQ(
      Recorder.Lines(),
      (std::vector<std::string>{"Word.ChangeFileOpenDirectory(&\"" + Folder.Path() + "/\")",
                                "Doc.SaveAs(&\"new.docx\", 0, 0, \"\", 1, \"\", 0, 0, 0, 0, 0)"}));
  EXPECT_EQ(ReadFile(out).substr(0, 2), "PK");
}

TEST_F(OutputTest, SaveDocToABareNameWritesIntoTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is kept here and put back for the other
  // tests.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder.Path());
  Report.Parse();
  Record();
  Report.SaveDoc("bare.docx");
  std::filesystem::current_path(previous);
  // A bare name has no folder part, so an empty folder is handed over and the file lands in the
  // current one.
  EXPECT_EQ(Recorder.Lines().front(), "Word.ChangeFileOpenDirectory(&\"\")");
  EXPECT_TRUE(FileExists(Folder.File("bare.docx")));
}

TEST_F(OutputTest, SaveDocWithoutARunDoesNothing) {
  const std::string out = Folder.File("letter.docx");
  std::ofstream(out) << "old content";
  TAnswer no(mrNo);
  Report.SaveDoc(out);  // never opened
  Report.Parse();
  Report.Reset();
  Report.SaveDoc(out);  // after Reset
  // Even with the file in place no question is asked, so SaveDoc checks for a document before it
  // checks for the file.
  EXPECT_TRUE(no.Questions().empty());
  EXPECT_EQ(ReadFile(out), "old content");
}

TEST_F(OutputTest, ShownWordOutlivesReset) {
  Report.Parse();
  // This reference is kept because the report drops its own in Reset.
  const OleVariant app = Report.WordApp();
  Report.ShowWord();
  EXPECT_TRUE(Report.WordShown());
  EXPECT_EQ(Word.Shown().size(), 1u);
  Report.Reset();
  EXPECT_FALSE(Report.WordShown());
  EXPECT_FALSE(Report.WordStarted());
  EXPECT_TRUE(Report.TmpFileName().empty());
  EXPECT_EQ(app.Get("Documents").Get("Count").AsInteger(), 1);  // still running for the user

  Report.Parse();
  const OleVariant second = Report.WordApp();
  Report.Reset();
  // This instance was not shown, so Reset ends it and a later call on it fails.
  EXPECT_THROW(second.Get("Documents"), EOleException);  // asked to quit
}

TEST_F(OutputTest, PreviewHandsTheDocumentOverAndEndsTheRun) {
  // Preview needs no Parse beforehand. It gives the document away, so the SaveDoc below finds
  // nothing to save.
  Report.Preview();
  EXPECT_EQ(Word.Shown().size(), 1u);
  EXPECT_FALSE(Report.WordStarted());
  const std::string out = Folder.File("after-preview.docx");
  Report.SaveDoc(out);
  EXPECT_FALSE(FileExists(out));
}

TEST_F(OutputTest, PrintRestoresBackgroundPrintingAlsoWhenItFails) {
  Report.Parse();
  // The option is set to true first, so a Print that left it switched off would be noticed.
  Report.WordApp().Get("Options").Put("PrintBackground", true);
  Report.Print();
  EXPECT_EQ(Word.Printed().size(), 1u);
  EXPECT_TRUE(Report.WordApp().Get("Options").Get("PrintBackground").AsBoolean());

  Word.FailPrinting();
  // The error still reaches the caller, and the option must be back in place by then.
  EXPECT_THROW(Report.Print(), EOleException);
  EXPECT_TRUE(Report.WordApp().Get("Options").Get("PrintBackground").AsBoolean());
}

}  // namespace
}  // namespace merivo
