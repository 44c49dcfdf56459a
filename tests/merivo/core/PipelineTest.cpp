/*
 * Runs the report component end to end on one fixture template and checks what a host can observe:
 * the filled body and text box, the pool text, the clipboard, the cursor shapes, the Saved flag, a
 * Word option and the temporary copy. The tests set values, steps or handlers on the fixture's
 * report, run Parse (or PreParse and then xParse), and read the result back through WordDoc. A run
 * leaves its document open, which is what makes those reads possible.
 */
#include <gtest/gtest.h>

#include <merivo/core/Merivo.h>
#include <merivo/framework/Clipboard.h>
#include <merivo/framework/Forms.h>
#include <merivo/framework/SystemCalls.h>
#include <merivo/wordproc/docx/Office.h>
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::FixturePath;
using test::ShapeText;

// Records every cursor shape the component sets.
class TCursorLog {
 public:
  TCursorLog() {
    // Set before the handler is attached, so this change is not logged and each log starts empty
    // from a known shape.
    Screen().SetCursor(crDefault);
    Screen().SetOnCursorChange([this](int cursor) { FShapes.push_back(cursor); });
  }
  // The handler captures this log, so it has to be detached before the log goes.
  ~TCursorLog() { Screen().SetOnCursorChange(nullptr); }
  const std::vector<int>& Shapes() const { return FShapes; }

 private:
  std::vector<int> FShapes;
};

class PipelineTest : public ::testing::Test {
 protected:
  PipelineTest() { Report.SetFilename(FixturePath("core", "pipeline.docx")); }

  // Declared ahead of Report, so it is built first and destroyed last: the report still has its
  // word processor while it is being destroyed.
  test::TDocxWordScope Word;
  TMerivo Report{nullptr};
};

TEST_F(PipelineTest, CustomValuesFillBodyTextBoxAndPool) {
  // The name matches <#Name> and <#NAME> whatever the case, and the blanks around Ada do not reach
  // the body or the text box.
  Report.CustTagValues().Add("name= Ada ");
  Report.CustTagValues().Add("CITY=Oslo");
  Report.CustTagValues().Add("Name=Bob");  // the first line carrying a name wins
  Report.Parse();

  const std::string body = BodyText(Report.WordDoc());
  EXPECT_NE(body.find("Dear Ada, welcome to Oslo."), std::string::npos) << body;
  EXPECT_EQ(body.find("DataPool"), std::string::npos) << body;
  EXPECT_NE(body.find("Regards"), std::string::npos) << body;
  EXPECT_EQ(ShapeText(Report.WordDoc(), 1), "Ada\rOslo\r");
  // Values go into the pool untrimmed, and the pool keeps its paragraph ends.
  EXPECT_EQ(Report.PoolText(), "<DS:Orders>SELECT * FROM orders\rWHERE city = 'Oslo'</DS>");
  EXPECT_TRUE(Report.WordStarted());
  EXPECT_EQ(Clipboard().AsText(), "");

  // The saved report is a document LibreOffice reads.
  test::TScratchFolder folder;
  Report.SaveDoc(folder.File("letter.docx"));
  EXPECT_NO_THROW(wordproc::ConvertWithOffice(folder.File("letter.docx"), "pdf", folder.Path(),
                                              ".pdf files", folder.File("letter.docx")));
  EXPECT_TRUE(FileExists(folder.File("letter.pdf")));
}

TEST_F(PipelineTest, WithoutStepsOnlyThePoolBlockGoes) {
  Report.CustTagValues().Add("Name=Ada");
  // An empty step list switches the filling off: the tags keep the template's spelling, yet the
  // pool block is still cut from the body and kept in PoolText.
  Report.SetSteps(TWRSteps());
  Report.Parse();
  const std::string body = BodyText(Report.WordDoc());
  EXPECT_NE(body.find("Dear <#Name>, welcome to <#city>."), std::string::npos) << body;
  EXPECT_EQ(body.find("DataPool"), std::string::npos) << body;
  EXPECT_EQ(ShapeText(Report.WordDoc(), 1), "<#NAME>\r<#City>\r");
  EXPECT_EQ(Report.PoolText(), "<DS:Orders>SELECT * FROM orders\rWHERE city = '<#City>'</DS>");
}

TEST_F(PipelineTest, SavedFlagFollowsSavePrompt) {
  // The same report is parsed twice without a Reset in between. Word closes a document without
  // asking when Saved is true, so the flag is the opposite of the prompt setting.
  for (const bool savePrompt : {false, true}) {
    Report.SetSavePrompt(savePrompt);
    Report.Parse();
    EXPECT_EQ(Report.WordDoc().Get("Saved").AsBoolean(), !savePrompt);
  }
}

TEST_F(PipelineTest, CursorSequencesAsTheHostSeesThem) {
  {
    TCursorLog log;
    Report.Parse();
    // The log keeps repeats, so two defaults in a row are two separate settings, an inner one and
    // an outer one.
    EXPECT_EQ(log.Shapes(), (std::vector<int>{crSQLWait, crHourGlass, crDefault, crDefault}));
  }
  {
    TCursorLog log;
    Report.PreParse();
    EXPECT_EQ(log.Shapes(), (std::vector<int>{crHourGlass, crHourGlass, crDefault, crDefault}));
  }
}

TEST_F(PipelineTest, MissingTemplateStartsNothing) {
  Report.SetFilename("/no/such/folder/letter.docx");
  TCursorLog log;
  try {
    Report.Parse();
    // FAIL returns from the test, so the checks after the handler run only when the exception was
    // caught.
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Template /no/such/folder/letter.docx not found!");
  }
  EXPECT_TRUE(Report.WordApp().IsEmpty());
  EXPECT_FALSE(Report.WordStarted());
  EXPECT_TRUE(Report.TmpFileName().empty());
  // Parse sets the SQL-wait shape first and puts the default back; the opening itself
  // never touched the cursor.
  EXPECT_EQ(log.Shapes(), (std::vector<int>{crSQLWait, crDefault}));
}

TEST_F(PipelineTest, QuoteOptionIsRestoredAfterAFailingStep) {
  // Starts as true so that a handler that is never called makes the check below fail.
  bool replaceQuotesDuringRun = true;
  Report.SetOnTag([&](TObject*, std::string& tag) {
    replaceQuotesDuringRun =
        Report.WordApp().Get("Options").Get("AutoFormatAsYouTypeReplaceQuotes").AsBoolean();
    throw Exception("handler refused " + tag);
  });
  Report.PreParse();
  // WordApp is there only after PreParse, so the option is set between the two halves of the run.
  // It must be true here, or restoring it could not be told from the false that holds during the
  // steps.
  Report.WordApp().Get("Options").Put("AutoFormatAsYouTypeReplaceQuotes", true);
  EXPECT_THROW(Report.xParse(), Exception);
  EXPECT_FALSE(replaceQuotesDuringRun);
  EXPECT_TRUE(Report.WordApp().Get("Options").Get("AutoFormatAsYouTypeReplaceQuotes").AsBoolean());
  EXPECT_TRUE(Report.WordStarted());  // the partly filled document stays until Reset
}

TEST_F(PipelineTest, TemporaryCopyLivesUntilResetOrDestruction) {
  // A folder of the test's own: another process may take a freed name in the shared one.
  test::TScratchFolder folder;
  SetThreadTempPath(folder.Path());
  // Declared after folder and so destroyed before it: the temporary path is put back while the
  // folder still exists, also when the ASSERT below returns early.
  struct TRestore {
    ~TRestore() { SetThreadTempPath(""); }
  } restore;
  Report.Parse();
  const std::string copy = Report.TmpFileName();
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(FileExists(copy));
  Report.Reset();
  EXPECT_FALSE(FileExists(copy));
  EXPECT_TRUE(Report.TmpFileName().empty());

  std::string secondCopy;
  {
    // No Reset here: leaving the block must delete the copy through the destructor alone.
    TMerivo other(nullptr);
    other.SetFilename(Report.Filename());
    other.Parse();
    secondCopy = other.TmpFileName();
    EXPECT_TRUE(FileExists(secondCopy));
  }
  EXPECT_FALSE(FileExists(secondCopy));
}

}  // namespace
}  // namespace merivo
