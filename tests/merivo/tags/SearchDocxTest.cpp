#include <gtest/gtest.h>

#include <merivo/core/Merivo.h>
#include "merivo/support/DocxWord.h"
#include "merivo/support/MerivoTestAccess.h"
#include "merivo/support/TestWord.h"

namespace merivo {
namespace {

using test::BodyText;
using test::ShapeText;

OleVariant OpenFile(const test::TTestWord& word, const std::string& path) {
  return word.App().Get("Documents").Call("Open", {OleVariant::ByRef(path), false, false, false});
}

// A template written by another program: a tag split over runs of different formatting in
// the body, and a text box. The changes made through the search methods are saved.
TEST(SearchDocxTest, FindsAndReplacesInTheBodyAndTextBoxOfATemplateFile) {
  test::TScratchFolder folder;
  const std::string saved = folder.File("out.docx");
  {
    test::TTestWord word;
    TMerivo merivo(nullptr);
    const OleVariant document = OpenFile(word, test::FixturePath("tags", "search.docx"));
    TMerivoTestAccess::Attach(merivo, word.App(), document);

    ASSERT_TRUE(merivo.ScanFor("<#boxonly>"));
    EXPECT_EQ(test::SelectionState(word.App()).Text, "<#BoxOnly>");
    merivo.ReplaceWholeDoc("<#name>", "Ann");
    merivo.ReplaceWholeDoc("<#BOXONLY>", "1");
    document.Call("SaveAs", {OleVariant::ByRef(saved), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
  }

  test::TTestWord word;
  const OleVariant document = OpenFile(word, saved);
  EXPECT_EQ(BodyText(document), "Dear Ann, your order.\rParagraph with a text box.\r");
  EXPECT_EQ(ShapeText(document, 1), "Box: 1 for Ann\r");
}

}  // namespace
}  // namespace merivo
