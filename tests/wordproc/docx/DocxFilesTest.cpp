#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/FileFormat.h>
#include <merivo/wordproc/docx/Office.h>
#include "DocxTestSupport.h"

namespace merivo::wordproc {
namespace {

namespace fs = std::filesystem;
using namespace test;

// A word processor with the .docx files, a folder of its own, and the settings of this
// layer given back after each test.
class DocxFiles : public ::testing::Test {
 protected:
  // Takes the copy of the settings before a test body can change them. Without it, a program name
  // set in one test would still be in force in the next.
  void SetUp() override {
    FSettings = OfficeSettings();
    FWord = OleVariant(CreateWordApplication(std::make_shared<TDocxFiles>()));
  }
  void TearDown() override {
    // Quitting comes first, so the application still ends under the settings the test ran with.
    FWord.Call("Quit", {0, 0, 0});
    OfficeSettings() = FSettings;
  }

  std::string Path(const std::string& name) const { return FFolder.Path() + "/" + name; }
  // The source is the same template whatever name is asked for, so a copy named .doc still holds
  // .docx bytes. copy_file throws when the target exists, so a name can be used once per test.
  std::string CopyOfFixture(const std::string& name) const {
    fs::copy_file(Fixture("Template.docx"), Path(name));
    return Path(name);
  }
  OleVariant Open(const std::string& path) const {
    return FWord.Get("Documents").Call("Open", {OleVariant::ByRef(path), false, true, false});
  }
  OleVariant Selection() const { return FWord.Get("Selection"); }
  static void SaveAs(const OleVariant& document, const std::string& path) {
    document.Call("SaveAs", {OleVariant::ByRef(path), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
  }
  // What a report run does: the template's whole text goes over the clipboard into a new
  // document, and the template is closed.
  OleVariant MakeAsNewDoc(const std::string& path) const {
    // The selection follows the document opened or added last. The copy must therefore be taken
    // before the template closes, and the paste must wait until the new document exists.
    OleVariant source = Open(path);
    Selection().Call("WholeStory");
    Selection().Call("Copy");
    source.Call("Close");
    OleVariant target = FWord.Get("Documents").Call("Add");
    Selection().Call("Paste");
    return target;
  }

  TOfficeSettings FSettings;
  TTempFolder FFolder;
  // Declared after the folder, so it is destroyed before the folder is.
  OleVariant FWord;
};

TEST_F(DocxFiles, ReportRunKeepsEveryStoryAndPartAndLibreOfficeReadsTheResult) {
  const std::string saved = Path("report.docx");
  SaveAs(MakeAsNewDoc(CopyOfFixture("wordrpt_1.doc")), saved);

  const std::string original = ReadWholeFile(Fixture("Template.docx"));
  TDocxFiles files;
  EXPECT_EQ(StoryTexts(*files.Open(saved)), StoryTexts(*files.Open(Fixture("Template.docx"))));
  std::map<std::string, std::string> before = Parts(original);
  std::map<std::string, std::string> after = Parts(ReadWholeFile(saved));
  // The sizes are compared first because the loop walks the old parts and would not notice one
  // that was added. The main part is written anew and is left out of the byte comparison.
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, data] : before) {
    if (name != "word/document.xml") {
      EXPECT_EQ(after[name], data) << name;
    }
  }
  const std::string pdf = ConvertWithOffice(saved, "pdf", Path("pdf"), "the check", saved);
  EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
}

TEST_F(DocxFiles, TagSplitOverRunsIsReplacedInTheSavedFile) {
  OleVariant document = MakeAsNewDoc(CopyOfFixture("t.docx"));
  Selection().Call("WholeStory");
  // The template spells the tag <#Customer.Name>. The capitals here find it because the argument
  // after the text, match case, is false.
  Selection().Get("Find").Call("Execute", {"<#CUSTOMER.NAME>", false, false, false, false, false,
                                           true, 1, false, "Ada Lovelace", 2});
  SaveAs(document, Path("filled.docx"));
  auto filled = TDocxFiles().Open(Path("filled.docx"));
  const std::string text = StoryText(filled->Main());
  EXPECT_NE(text.find("Dear Ada Lovelace, see our site"), std::string::npos) << text;
  // No piece of the tag may stay behind in one of the runs it was split over.
  EXPECT_EQ(text.find("Customer"), std::string::npos);
}

TEST_F(DocxFiles, OpensByContentWhateverTheName) {
  // A .docx under the temporary name of a template needs no conversion.
  OfficeSettings().OfficeProgram = "no-such-office-program";
  OleVariant docx = Open(CopyOfFixture("wordrpt_42.doc"));
  EXPECT_NE(docx.Get("Content").Get("Text").AsString().find("Report <#Title>"), std::string::npos);

  // RTF under a .doc name: the message has to name the format found in the bytes, not the one in
  // the name.
  std::ofstream(Path("letter.doc")) << "{\\rtf1\\ansi Hello from {\\b RTF}.\\par}";
  std::string message = FailureOf([&] { Open(Path("letter.doc")); });
  EXPECT_NE(message.find("LibreOffice is needed for .rtf files"), std::string::npos) << message;
  EXPECT_NE(message.find(Path("letter.doc")), std::string::npos) << message;

  std::ofstream(Path("empty.doc")).close();
  message = FailureOf([&] { Open(Path("empty.doc")); });
  EXPECT_NE(message.find(Path("empty.doc") + ": the file is empty"), std::string::npos) << message;

  OfficeSettings() = FSettings;
  OleVariant rtf = Open(Path("letter.doc"));
  EXPECT_EQ(rtf.Get("Content").Get("Text").AsString(), "Hello from RTF.\r");
}

TEST_F(DocxFiles, SavesEachFormatByName) {
  OleVariant document = MakeAsNewDoc(CopyOfFixture("t.docx"));
  for (const char* name : {"a.docx", "a.doc", "a.pdf", "a.odt"}) {
    SaveAs(document, Path(name));
  }
  EXPECT_EQ(DetectFormat(ReadWholeFile(Path("a.docx"))), TFileFormat::Docx);
  // Saving under .doc writes .docx content, which opening by content can read again.
  EXPECT_EQ(DetectFormat(ReadWholeFile(Path("a.doc"))), TFileFormat::Docx);
  EXPECT_EQ(ReadWholeFile(Path("a.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(DetectFormat(ReadWholeFile(Path("a.odt"))), TFileFormat::Odt);
  // The .odt comes back through LibreOffice with the text of the template.
  const std::string text = Open(Path("a.odt")).Get("Content").Get("Text").AsString();
  // The title line is 16 characters long: 6 for the word, a space, 8 for the tag and the paragraph
  // end.
  EXPECT_EQ(text.substr(0, 16), "Report <#Title>\r");
  EXPECT_NE(text.find("Dear <#Customer.Name>"), std::string::npos);
}

TEST_F(DocxFiles, NewDocumentWithATableIsReadByLibreOffice) {
  OleVariant document = FWord.Get("Documents").Call("Add");
  Selection().Call("TypeText", {"Caption"});
  document.Get("Tables").Call("Add", {Selection().Get("Range"), 1, 2});
  Selection().Call("TypeText", {"left"});
  Selection().Call("MoveRight", {12, 1, 0});
  // The ampersand and angle brackets would break the written XML if they were not escaped.
  Selection().Put("Text", "right & <more>");
  SaveAs(document, Path("new.odt"));
  const std::string text = Open(Path("new.odt")).Get("Content").Get("Text").AsString();
  // Each cell ends in \x07 and the row adds one more, so two cells give three. The last \r is the
  // paragraph after the table.
  EXPECT_EQ(text, "Caption\rleft\x07right & <more>\x07\x07\r");
}

TEST_F(DocxFiles, FailedSaveLeavesTheOldFile) {
  OleVariant document = FWord.Get("Documents").Call("Add");
  std::ofstream(Path("old.pdf")) << "old";
  OfficeSettings().OfficeProgram = "no-such-office-program";
  std::string message = FailureOf([&] { SaveAs(document, Path("old.pdf")); });
  EXPECT_NE(message.find("LibreOffice is needed for .pdf files"), std::string::npos) << message;
  EXPECT_EQ(ReadWholeFile(Path("old.pdf")), "old");
  message = FailureOf([&] { SaveAs(document, Path("missing/folder/x.docx")); });
  EXPECT_NE(message.find("missing/folder/x.docx"), std::string::npos) << message;
  // One entry means old.pdf alone: neither failed save left a temporary file or created the
  // missing folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(FFolder.Path()), fs::directory_iterator()), 1);
}

TEST_F(DocxFiles, PrintsThroughThePrintCommand) {
  OleVariant document = MakeAsNewDoc(CopyOfFixture("t.docx"));
  fs::create_directory(Path("spool"));
  // With -t the target folder comes first, so the command still works with the file's path put at
  // its end.
  OfficeSettings().PrintCommand = "cp -t '" + Path("spool") + "'";
  document.Call("PrintOut");
  ASSERT_TRUE(fs::exists(Path("spool/Document.docx")));
  EXPECT_EQ(StoryTexts(*TDocxFiles().Open(Path("spool/Document.docx"))),
            StoryTexts(*TDocxFiles().Open(Fixture("Template.docx"))));

  OfficeSettings().PrintCommand = "echo out of paper >&2; exit 2";
  std::string message = FailureOf([&] { document.Call("PrintOut"); });
  EXPECT_NE(message.find("out of paper"), std::string::npos) << message;

  // Without a print command and without a printing system there is nothing to print on;
  // LibreOffice would say nothing, so the layer says so.
  OfficeSettings().PrintCommand.clear();
  // Copied into a string because setenv may invalidate the pointer from getenv. An empty folder as
  // PATH hides the printing programs, and the old value returns before the check.
  const std::string path = getenv("PATH");
  fs::create_directory(Path("empty"));
  setenv("PATH", Path("empty").c_str(), 1);
  message = FailureOf([&] { document.Call("PrintOut"); });
  setenv("PATH", path.c_str(), 1);
  EXPECT_NE(message.find("no printing system is installed"), std::string::npos) << message;
}

TEST_F(DocxFiles, VisibleHandsTheDocumentToTheViewer) {
  MakeAsNewDoc(CopyOfFixture("t.docx"));
  // The viewer gets a written document: it moves it where the test can see it.
  std::ofstream(Path("viewer.sh"))
      << "#!/bin/sh\nmv \"$1\" '" << Path("shown.docx") << "' && rmdir \"$(dirname \"$1\")\"\n";
  // The script's rmdir succeeds only on an empty folder, so the document must have been alone in
  // its own. The file is compared right after Visible is set, so that call has to wait for the
  // script.
  OfficeSettings().ViewerCommand = Path("viewer.sh");
  fs::permissions(Path("viewer.sh"), fs::perms::owner_all);
  FWord.Put("Visible", true);
  EXPECT_EQ(StoryTexts(*TDocxFiles().Open(Path("shown.docx"))),
            StoryTexts(*TDocxFiles().Open(Fixture("Template.docx"))));

  FWord.Call("Quit", {0, 0, 0});
  FWord = OleVariant(CreateWordApplication(std::make_shared<TDocxFiles>()));
  // The copy made above is still there, and copying again under this name would throw.
  MakeAsNewDoc(Path("t.docx"));
  OfficeSettings().ViewerCommand = "false";
  std::string message = FailureOf([&] { FWord.Put("Visible", true); });
  const std::string savedAs = "was saved as ";
  // The folder is cut out of the message: from the slash after the 13 characters of "was saved as
  // " up to the file name. Both positions are asserted first, since remove_all on a wrongly cut
  // path could delete something else.
  const size_t start = message.find(savedAs + "/");
  const size_t name = message.find("Document.docx");
  ASSERT_NE(start, std::string::npos) << message;
  ASSERT_NE(name, std::string::npos) << message;
  // The viewer that failed leaves the written file behind; the test takes it away.
  fs::remove_all(fs::path(message.substr(start + savedAs.size(), name - start - savedAs.size())));
}

}  // namespace
}  // namespace merivo::wordproc
