#include <gtest/gtest.h>

#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Verify.h>
#include "DocxTestSupport.h"

namespace merivo::wordproc {
namespace {

using namespace test;

// The main part of a large document is compressed in pieces while it is written; the
// pieces must make up the whole part, byte for byte, in the archive, and the part read in
// pieces is a sound document.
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
  // Read in pieces, the table is one sound table.
  EXPECT_EQ(Verify(back), std::vector<std::string>{});
}

// A long paragraph is held in pieces, cut between characters; written, each run is one
// run again, and read back it has the same text.
TEST(DocxLarge, LongParagraphIsWrittenInItsRunsAndReadsBack) {
  std::string plain;
  for (int i = 0; i < 3000; ++i)
    plain += i % 3 ? "ab " : "\u00e9\u20ac\U0001F600 ";
  const std::string bold(9000, 'B');
  TDocument document;
  TParagraph& paragraph = document.Main().AppendParagraph();
  paragraph.AppendRun(plain, {});
  paragraph.AppendRun(bold, TCharFormat{true, {}});
  document.Normalize();
  ASSERT_GT(paragraph.Items().size(), 2u);
  for (const TInline& item : paragraph.Items())
    EXPECT_EQ(ValidUtf8(std::string(item.Text)), item.Text);

  const std::string docx = WriteDocx(document, "long.docx");
  const std::string xml = Parts(docx).at("word/document.xml");
  EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">" + plain + "</w:t>"), std::string::npos)
      << xml.substr(0, 1500);
  EXPECT_NE(xml.find("<w:t>" + bold + "</w:t>"), std::string::npos);
  EXPECT_EQ(CountOf(xml, "<w:r>"), 2u);

  TDocument back;
  ReadDocx(docx, "long.docx", back);
  EXPECT_EQ(StoryText(back.Main()), plain + bold + "\r");
}

}  // namespace
}  // namespace merivo::wordproc
