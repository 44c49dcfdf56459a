#include <gtest/gtest.h>

#include "DocxTestSupport.h"
#include "wordproc/docx/DocxReader.h"
#include "wordproc/docx/DocxWriter.h"
#include "wordproc/model/Document.h"

namespace merivo::wordproc {
namespace {

using namespace test;

// The main part of a large document is compressed in pieces while it is written; the
// pieces must make up the whole part, byte for byte, in the archive.
TEST(DocxLarge, MainPartWrittenInPiecesReadsBackWhole) {
  constexpr size_t kRows = 30000;
  TDocument document;
  TTable& table = document.Main().AppendTable();
  for (size_t r = 0; r < kRows; ++r) {
    TRow& row = table.AppendRow();
    for (int c = 0; c < 3; ++c)
      row.AppendCell().AppendParagraph().AppendRun(
          "r" + std::to_string(r) + "c" + std::to_string(c), {});
  }
  document.Main().AppendParagraph().AppendRun("after", {});
  document.Normalize();

  const std::string docx = WriteDocx(document, "large.docx");
  EXPECT_GT(Parts(docx).at("word/document.xml").size(), size_t(3) << 20);

  TDocument back;
  ReadDocx(docx, "large.docx", back);
  ASSERT_EQ(back.Main().Blocks().size(), 2u);
  const TTable& read = *back.Main().First()->AsTable();
  ASSERT_EQ(read.Rows().size(), kRows);
  EXPECT_EQ(StoryText(*read.LastRow()->LastCell()), "r29999c2\x07");
  EXPECT_EQ(StoryText(back.Main()), StoryText(document.Main()));
}

}  // namespace
}  // namespace merivo::wordproc
