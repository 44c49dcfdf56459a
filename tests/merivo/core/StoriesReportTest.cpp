/*
 * Fills a template that has text in its body, headers, footers, notes, comments, grouped and
 * nested text boxes and document properties, and checks that the tags in each are reached. The
 * fixture writes the template and binds two small datasets; a test adds values or a handler and
 * runs the report. The results are then read from the saved file in a second word processor, from
 * a PDF turned into text, from the tags offered to OnTag, or from a log of the calls made to Word.
 * The last two pin down the order in which stories are visited and which ones are passed over.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <merivo/core/Merivo.h>
#include <merivo/datasets/MemDataSet.h>
#include <merivo/host/ComObj.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Office.h>
#include <merivo/wordproc/docx/Zip.h>
#include "merivo/support/CallRecorder.h"
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"

namespace merivo::test {
namespace {

// Reports on the template that holds every kind of story.
class StoriesReportTest : public ::testing::Test {
 protected:
  StoriesReportTest() {
    FReport.SetFilename(WriteStoriesTemplate(FFolder));
    // Bind stores only the address, so the datasets can be bound first and get their fields and
    // records afterwards.
    Bind("CUST", FCustomer);
    Bind("ITEMS", FItems);
    FCustomer.AddFieldDef("NAME", TFieldType::ftString, "Name", 10);
    FCustomer.AppendRecord({std::string("Berg")});
    FCustomer.Open();
    FItems.AddFieldDef("NAME", TFieldType::ftString, "Name", 10);
    FItems.AddFieldDef("QTY", TFieldType::ftInteger, "Qty", 5);
    FItems.AppendRecord({std::string("Anna"), int64_t{2}});
    FItems.AppendRecord({std::string("Bo"), int64_t{10}});
    FItems.Open();
  }

  void Bind(const std::string& name, TDataSet& dataSet) {
    auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
    item->SetDsName(name);
    item->Dataset = &dataSet;
  }

  void SetValues(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      FReport.CustTagValues().Add(line);
  }

  // The saved report, opened in a word processor of the test's own.
  OleVariant OpenSaved(const std::string& fileName) {
    // FReader is a member so that this second word processor lives as long as the test reads from
    // the document; its Selection is needed as well. The arguments after the name mean no
    // conversion prompt, read-only, and not in the list of recent files.
    FReader = CreateOleObject(wordproc::kWordProgId);
    return FReader.Get("Documents").Call("Open", {OleVariant::ByRef(fileName), false, true, false});
  }

  static std::string Text(const OleVariant& range) { return range.Get("Text").AsString(); }
  // The type follows Word's numbering: 1 is the primary header or footer, 2 the first page's, 3
  // the one for even pages. Sections count from 1.
  static OleVariant HeaderFooter(const OleVariant& doc, int section, const char* which, int type) {
    return doc.Get("Sections").Call("Item", {section}).Get(which).Call("Item", {type});
  }

  // The order of the members matters: the word processor, the folder and the datasets are built
  // before FReport and outlive it, and the report holds pointers to the datasets.
  TDocxWordScope FWord;
  TScratchFolder FFolder;
  TMemDataSet FCustomer{nullptr};
  TMemDataSet FItems{nullptr};
  TMerivo FReport{nullptr};
  OleVariant FReader;
};

// Custom values for the plain tags of the template. CUST.NAME and the ITEMS table are absent
// because the bound datasets supply them. Paid=0 is what the condition in the first footer is
// worked out from, which leaves "due" in the text.
const std::vector<std::string> kValues{"Company=ACME",    "InvoiceNo=1001",      "Paid=0",
                                       "FirstPage=first", "HeaderBox=boxed",     "NoteTag=noted",
                                       "EndTag=ended",    "CommentTag=remarked", "G1=g-one",
                                       "G2=g-two",        "Outer=out",           "Inner=in",
                                       "Closing=bye"};

TEST_F(StoriesReportTest, EveryStoryIsFilled) {
  SetValues(kValues);
  FReport.Parse();
  const std::string saved = FFolder.File("report.docx");
  // Saved and then reset before anything is read, so the checks below see only what reached the
  // file.
  FReport.SaveDoc(saved);
  FReport.Reset();

  const OleVariant doc = OpenSaved(saved);
  const OleVariant ranges = doc.Get("StoryRanges");
  const std::string body = Text(ranges.Call("Item", {1}));
  // The 28 characters are the 26 of the sentence, the footnote mark \x02 and the paragraph end.
  EXPECT_EQ(body.substr(0, 28), "Dear ACME, items A1 B2 C3.\x02\r");
  EXPECT_NE(body.find("Second section for Berg commented\x05\r"), std::string::npos) << body;

  const OleVariant header = HeaderFooter(doc, 1, "Headers", 1);
  EXPECT_EQ(Text(header.Get("Range")), "Header ACME\r\r");
  // The text of this box is read through the selection, so the shape has to be selected first.
  header.Get("Shapes").Call("Item", {1}).Call("Select");
  EXPECT_EQ(FReader.Get("Selection").Get("Text").AsString(), "Boxed boxed\r");
  // In the footer after this one, \x07 ends a cell and a second \x07 ends the row. The literals
  // are split there because a 2, B or 1 right after \x07 would be read as part of the escape.
  EXPECT_EQ(Text(HeaderFooter(doc, 1, "Headers", 2).Get("Range")), "First page first\r");
  // The template table and the condition of the footer; the footer of section 2.
  EXPECT_EQ(Text(HeaderFooter(doc, 1, "Footers", 1).Get("Range")),
            "Invoice 1001 due\rAnna\x07"
            "2\x07\x07"
            "Bo\x07"
            "10\x07\x07\r");
  EXPECT_EQ(Text(HeaderFooter(doc, 2, "Footers", 1).Get("Range")), "Closing bye\r");

  // The footnotes count on their own, after the body's 1, 2, 3.
  EXPECT_EQ(Text(ranges.Call("Item", {2})), "\x02 Note noted x2\r\x02 Second y3\r");
  // Word numbers its stories: 1 is the main text, 2 the footnotes, 3 the endnotes and 4 the
  // comments.
  EXPECT_EQ(Text(ranges.Call("Item", {3})), "\x02 Endnote ended\r");
  EXPECT_EQ(Text(ranges.Call("Item", {4})), "Comment remarked\r");

  // The members of a group are reached only through GroupItems of the group, and the inner box
  // below only through the text range of the outer one.
  const OleVariant group = doc.Get("Shapes").Call("Item", {1}).Get("GroupItems");
  for (const auto& [item, text] : std::vector<std::pair<int, std::string>>{
           {1, "Group one g-one\r"}, {2, "Group two g-two\r"}}) {
    EXPECT_EQ(Text(group.Call("Item", {item}).Get("TextFrame").Get("TextRange")), text);
  }
  const OleVariant outer = doc.Get("Shapes").Call("Item", {2}).Get("TextFrame").Get("TextRange");
  EXPECT_EQ(Text(outer), "Outer out\r\r");
  EXPECT_EQ(Text(outer.Get("ShapeRange").Call("Item", {1}).Get("TextFrame").Get("TextRange")),
            "Inner in\r");

  // Properties are no stories, yet they are filled from the same values and datasets; Client joins
  // a field and a custom value in one text.
  const OleVariant builtIn = doc.Get("BuiltInDocumentProperties");
  EXPECT_EQ(builtIn.Call("Item", {"Title"}).Get("Value").AsString(), "Report for ACME");
  EXPECT_EQ(builtIn.Call("Item", {"Subject"}).Get("Value").AsString(), "Invoice 1001");
  EXPECT_EQ(builtIn.Call("Item", {"Keywords"}).Get("Value").AsString(), "Berg");
  EXPECT_EQ(doc.Get("CustomDocumentProperties").Call("Item", {"Client"}).Get("Value").AsString(),
            "Berg of ACME");

  // The header that holds no tag is the template's part byte for byte.
  auto part = [](const std::string& file, const std::string& name) {
    // Looks a part up by its name in the zip container; a part that is not there compares as
    // "(missing)".
    for (const wordproc::TZipEntry& entry :
         wordproc::ReadZip(wordproc::ReadWholeFile(file), file)) {
      if (entry.Name == name)
        return entry.Data;
    }
    return std::string("(missing)");
  };
  // Filename still names the template after Reset, so the saved part can be held against its
  // source.
  EXPECT_EQ(part(saved, "word/header3.xml"), part(FReport.Filename(), "word/header3.xml"));
}

TEST_F(StoriesReportTest, LibreOfficeShowsTheFilledHeadersAndFootersOnEachPage) {
  SetValues(kValues);
  FReport.Parse();
  const std::string pdf = FFolder.File("report.pdf");
  // The .pdf ending makes SaveDoc write a PDF instead of a Word document.
  FReport.SaveDoc(pdf);
  const std::string text = FFolder.File("report.txt");
  // Needs the pdftotext program on the machine. The run stops here if it fails, since there would
  // be no text to check.
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  std::stringstream read;
  read << std::ifstream(text).rdbuf();
  std::vector<std::string> pages;
  std::string page;
  // pdftotext ends each page with a form feed, so splitting at \f gives one string per page.
  for (std::istringstream in(read.str()); std::getline(in, page, '\f');)
    pages.push_back(page);
  // Guards the reads of pages[0] and pages[1] below.
  ASSERT_GE(pages.size(), 2u) << read.str();
  // The header both sections share is filled on both pages.
  EXPECT_NE(pages[0].find("Header ACME"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Invoice 1001 due"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Header ACME"), std::string::npos) << pages[1];
  EXPECT_NE(pages[1].find("Closing bye"), std::string::npos) << pages[1];
  // No tag start may be left on any page, not only in the places checked above.
  EXPECT_EQ(read.str().find("<#"), std::string::npos) << read.str();
}

// With no values, every tag reaches OnTag: in the order of the stories, each story named,
// the header that two sections share once.
TEST_F(StoriesReportTest, TagsLeftInAnyStoryReachOnTagWithTheStoryNamed) {
  // Removes the two bindings made by the constructor, so CUST.NAME and table:ITEMS stay unfilled
  // and are offered like the other tags.
  FReport.DataSetList().Clear();
  std::vector<std::string> offered;
  // The tag arrives without its delimiters and is left unchanged. CurrentStory can be used here
  // because the run is inside a story; after Parse it is null, as checked below.
  FReport.SetOnTag([&](TObject*, std::string& tag) {
    offered.push_back(FReport.CurrentStory()->Name() + ": " + tag);
  });
  FReport.Parse();
  EXPECT_EQ(FReport.CurrentStory(), nullptr);
  // The text boxes of the body come before the body itself, while the text box in a header comes
  // after its header. The shared header stands only under section 1.
  EXPECT_EQ(offered, (std::vector<std::string>{
                         "text box 1.1: G1",
                         "text box 1.2: G2",
                         "text box 2: Outer",
                         "text box 2.1: Inner",
                         "body: Company",
                         "body: CUST.NAME",
                         "header 1 (primary): Company",
                         "text box 1 of header 1 (primary): HeaderBox",
                         "header 1 (first page): FirstPage",
                         "footer 1 (primary): InvoiceNo",
                         "footer 1 (primary): Paid",
                         "footer 1 (primary): table:ITEMS",
                         "footer 2 (primary): Closing",
                         "footnotes: NoteTag",
                         "endnotes: EndTag",
                         "comments: CommentTag",
                     }));
}

// A story that holds neither the tag prefix nor "%" costs two searches and is not worked
// through; the others are.
TEST_F(StoriesReportTest, StoriesWithoutMarksArePassedOver) {
  TCallRecorder recorder;
  FReport.PreParse();
  // The recorder wraps the objects that PreParse creates, so it can be attached only after that
  // call. From then on the calls the report makes through them are logged and still carried out.
  TMerivoTestAccess::Attach(FReport, recorder.Wrap(FReport.WordApp(), "Word"),
                            recorder.Wrap(FReport.WordDoc(), "Doc"));
  FReport.ReplaceWholeDoc("<#Closing>", "bye");
  const std::vector<std::string>& lines = recorder.Lines();
  // The even-page header holds no mark. Selecting it is followed by one search for "<#" and one
  // for "%", and the next call already goes to its shapes, with no replacement in between.
  const auto even =
      std::find(lines.begin(), lines.end(), "Doc.Sections.Item(1).Headers.Item(3).Range.Select()");
  // Without this stop, even[1] to even[3] would read past the end of the log.
  ASSERT_NE(even, lines.end());
  EXPECT_TRUE(even[1].starts_with(R"(Word.Selection.Find.Execute("<#", )")) << even[1];
  EXPECT_TRUE(even[2].starts_with(R"(Word.Selection.Find.Execute("%", )")) << even[2];
  EXPECT_TRUE(even[3].starts_with("Doc.Sections.Item(1).Headers.Item(3).Shapes")) << even[3];
  // A story that is worked through gets one search for the tag itself and a passed-over one gets
  // none, so the count of these lines is the count of stories worked through.
  const auto replaces = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with(R"(Word.Selection.Find.Execute("<#Closing>")");
  });
  // The body and its four text boxes; the primary and first page headers of section 1,
  // the text box of the primary one, the footers of both sections; the footnotes, the
  // endnotes and the comments: thirteen stories.
  EXPECT_EQ(replaces, 13);
  // The tag stands in the footer of section 2, so the replacement did reach a story late in the
  // order.
  EXPECT_EQ(Text(HeaderFooter(FReport.WordDoc(), 2, "Footers", 1).Get("Range")), "Closing bye\r");
}

}  // namespace
}  // namespace merivo::test
