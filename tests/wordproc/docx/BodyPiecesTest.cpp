#include <gtest/gtest.h>

#include "wordproc/docx/BodyPieces.h"

namespace merivo::wordproc {
namespace {

// The pieces of a part given `step` bytes at a time, one line each (kind, flags, place,
// bytes and, for the pieces of a table after its first, the table's tag), then the frame.
std::vector<std::string> PiecesOf(const std::string& part, size_t step, size_t pieceSize = 1) {
  std::vector<std::string> lines;
  TBodyPieces pieces(
      [&](const TBodyPiece& piece) {
        std::string line = piece.Kind == TBodyPiece::TKind::Table ? "table" : "block";
        line += piece.Opens ? " opens" : "";
        line += piece.Closes ? " closes" : "";
        line += piece.Complete ? "" : " incomplete";
        line += " @" + std::to_string(piece.At) + " " + std::string(piece.Bytes);
        if (piece.Kind == TBodyPiece::TKind::Table && !piece.Opens) {
          line += " under " + std::string(piece.TableTag);
        }
        lines.push_back(line);
      },
      pieceSize);
  for (size_t at = 0; at < part.size(); at += step) {
    pieces.Add(part.data() + at, std::min(step, part.size() - at));
  }
  pieces.Finish();
  lines.push_back("head " + pieces.Head());
  lines.push_back("tail @" + std::to_string(pieces.TailAt()) + " " + pieces.Tail());
  return lines;
}

// Markup that holds '<' or '>' where no element begins or ends (comments, CDATA,
// processing instructions, quoted values) must not move a cut, wherever the text
// arriving in pieces splits it.
TEST(BodyPieces, CutsTheBodyIntoItsElementsAndTheChildrenOfItsTablesHoweverItArrives) {
  const std::string head =
      "<?xml version=\"1.0\"?>\r\n<w:document a=\"x>y\"><w:x y='<w:body>'/><w:body>";
  const std::vector<std::string> body = {
      "<!-- <w:p> --> <w:p><w:r><w:t><![CDATA[</w:p> <x>]]></w:t></w:r></w:p>",
      "<?pi <w:p>?><w:bookmarkStart w:id='0' w:name=\"a>b\"/>",
      "\n",
      "<w:tbl w:x=\"1\"><w:tblPr/>",
      "<w:tr><w:tc><w:tbl><w:tr/></w:tbl><w:p/></w:tc></w:tr>",
      "\n<w:tr/>",
      "</w:tbl>",
      "<w:tbl/>",
      "<w:tbl></w:tbl>",
      "<w:tblX><w:tr/></w:tblX>",
      "<w:sectPr/>",
      "\n",
  };
  const std::string tail = "</w:body><w:body><w:p/></w:body></w:document>\n";
  std::string part = head;
  for (const std::string& piece : body) {
    part += piece;
  }
  const size_t tailAt = part.size();
  part += tail;

  std::vector<std::string> expected;
  size_t at = head.size();
  const char* kinds[] = {"block", "block",        "block", "table opens",        "table",
                         "table", "table closes", "block", "table opens closes", "block",
                         "block", "block"};
  for (size_t i = 0; i < body.size(); ++i) {
    expected.push_back(std::string(kinds[i]) + " @" + std::to_string(at) + " " + body[i] +
                       (i >= 4 && i <= 6 ? " under <w:tbl w:x=\"1\">" : ""));
    at += body[i].size();
  }
  expected.push_back("head " + head);
  expected.push_back("tail @" + std::to_string(tailAt) + " " + tail);
  for (size_t step : {size_t(1), size_t(2), size_t(3), size_t(7), part.size()}) {
    EXPECT_EQ(PiecesOf(part, step), expected) << "step " << step;
  }
}

// A piece gathers elements until it holds the size asked for; a table begins a piece of
// its own and ends one.
TEST(BodyPieces, APieceHoldsElementsUpToItsSize) {
  const std::string part =
      "<w:document><w:body><w:p>1</w:p><w:p>2</w:p><w:p>3</w:p><w:tbl><w:tr>1</w:tr><w:tr>2</w:tr>"
      "<w:tr>3</w:tr></w:tbl><w:p>4</w:p></w:body></w:document>";
  const std::vector<std::string> expected = {"block @20 <w:p>1</w:p><w:p>2</w:p>",
                                             "block @44 <w:p>3</w:p>",
                                             "table opens @56 <w:tbl><w:tr>1</w:tr>",
                                             "table @77 <w:tr>2</w:tr><w:tr>3</w:tr> under <w:tbl>",
                                             "table closes @105 </w:tbl> under <w:tbl>",
                                             "block @113 <w:p>4</w:p>",
                                             "head <w:document><w:body>",
                                             "tail @125 </w:body></w:document>"};
  for (size_t step : {size_t(1), part.size()}) {
    EXPECT_EQ(PiecesOf(part, step, 20), expected) << "step " << step;
  }
}

TEST(BodyPieces, WhatIsLeftWhenThePartEndsInsideTheBodyIsIncomplete) {
  struct {
    std::string part;
    std::vector<std::string> pieces;
  } cases[] = {
      {"<w:document><w:body><w:p/><w:p><w:r",
       {"block @20 <w:p/>", "block incomplete @26 <w:p><w:r", "head <w:document><w:body>",
        "tail @0 "}},
      {"<w:document><w:body><w:tbl><w:tr/><w:tr><!-- </w:tr>",
       {"table opens @20 <w:tbl><w:tr/>", "table incomplete @34 <w:tr><!-- </w:tr> under <w:tbl>",
        "head <w:document><w:body>", "tail @0 "}},
      // No body with content: all of it is the frame.
      {"<w:document><w:body/></w:document>",
       {"head <w:document><w:body/></w:document>", "tail @34 "}},
      {"<w:document><w:body", {"head <w:document><w:body", "tail @19 "}},
      {"<w:document><w:body/><w:body><w:p/></w:body></w:document>",
       {"head <w:document><w:body/><w:body><w:p/></w:body></w:document>", "tail @57 "}},
  };
  for (const auto& c : cases) {
    for (size_t step : {size_t(1), c.part.size()}) {
      EXPECT_EQ(PiecesOf(c.part, step), c.pieces) << c.part << " step " << step;
    }
  }
}

}  // namespace
}  // namespace merivo::wordproc
