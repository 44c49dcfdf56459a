#include <gtest/gtest.h>

#include <merivo/wordproc/docx/BodyPieces.h>
#include <merivo/wordproc/docx/Namespaces.h>

namespace merivo::wordproc {
namespace {

// The root element's start tag, and a place in a part that begins with it given as the
// place it would have after a bare "<w:document>".
const std::string kDocument = std::string("<w:document xmlns:w=\"") + kWordNamespace + "\">";
std::string At(size_t place) {
  return "@" + std::to_string(place + kDocument.size() - 12);
}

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
  const std::string head = "<?xml version=\"1.0\"?>\r\n<w:document a=\"x>y\" xmlns:w=\"" +
                           std::string(kWordNamespace) + "\"><w:x y='<w:body>'/><w:body>";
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
      kDocument +
      "<w:body><w:p>1</w:p><w:p>2</w:p><w:p>3</w:p><w:tbl><w:tr>1</w:tr><w:tr>2</w:tr>"
      "<w:tr>3</w:tr></w:tbl><w:p>4</w:p></w:body></w:document>";
  const std::vector<std::string> expected = {
      "block " + At(20) + " <w:p>1</w:p><w:p>2</w:p>",
      "block " + At(44) + " <w:p>3</w:p>",
      "table opens " + At(56) + " <w:tbl><w:tr>1</w:tr>",
      "table " + At(77) + " <w:tr>2</w:tr><w:tr>3</w:tr> under <w:tbl>",
      "table closes " + At(105) + " </w:tbl> under <w:tbl>",
      "block " + At(113) + " <w:p>4</w:p>",
      "head " + kDocument + "<w:body>",
      "tail " + At(125) + " </w:body></w:document>"};
  for (size_t step : {size_t(1), part.size()}) {
    EXPECT_EQ(PiecesOf(part, step, 20), expected) << "step " << step;
  }
}

// The body and its tables are WordprocessingML's whatever prefix the root element gives
// the namespace, or as its default namespace; elements of those names in another
// namespace are none.
TEST(BodyPieces, TellsTheBodyAndItsTablesByTheirNamespace) {
  const std::string prefixed = "<ns0:document xmlns:ns0=\"" + std::string(kWordNamespace) + "\">";
  const std::string unprefixed = "<document xmlns=\"" + std::string(kWordNamespace) + "\">";
  const std::string other =
      "<w:document xmlns:w=\"urn:other\"><w:body><w:p/></w:body></w:document>";
  auto at = [](const std::string& root, size_t place) {
    return "@" + std::to_string(root.size() + place);
  };
  struct {
    std::string Part;
    std::vector<std::string> Pieces;
  } cases[] = {
      {prefixed + "<ns0:body><ns0:p/><ns0:tbl><ns0:tr/></ns0:tbl></ns0:body></ns0:document>",
       {"block " + at(prefixed, 10) + " <ns0:p/>",
        "table opens " + at(prefixed, 18) + " <ns0:tbl><ns0:tr/>",
        "table closes " + at(prefixed, 36) + " </ns0:tbl> under <ns0:tbl>",
        "head " + prefixed + "<ns0:body>",
        "tail " + at(prefixed, 46) + " </ns0:body></ns0:document>"}},
      {unprefixed + "<body><p/><tbl><tr/></tbl></body></document>",
       {"block " + at(unprefixed, 6) + " <p/>", "table opens " + at(unprefixed, 10) + " <tbl><tr/>",
        "table closes " + at(unprefixed, 20) + " </tbl> under <tbl>",
        "head " + unprefixed + "<body>", "tail " + at(unprefixed, 26) + " </body></document>"}},
      {other, {"head " + other, "tail " + at(other, 0) + " "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PiecesOf(c.Part, 1), c.Pieces) << c.Part;
  }
}

TEST(BodyPieces, WhatIsLeftWhenThePartEndsInsideTheBodyIsIncomplete) {
  struct {
    std::string part;
    std::vector<std::string> pieces;
  } cases[] = {
      {kDocument + "<w:body><w:p/><w:p><w:r",
       {"block " + At(20) + " <w:p/>", "block incomplete " + At(26) + " <w:p><w:r",
        "head " + kDocument + "<w:body>", "tail @0 "}},
      {kDocument + "<w:body><w:tbl><w:tr/><w:tr><!-- </w:tr>",
       {"table opens " + At(20) + " <w:tbl><w:tr/>",
        "table incomplete " + At(34) + " <w:tr><!-- </w:tr> under <w:tbl>",
        "head " + kDocument + "<w:body>", "tail @0 "}},
      // No body with content: all of it is the frame.
      {kDocument + "<w:body/></w:document>",
       {"head " + kDocument + "<w:body/></w:document>", "tail " + At(34) + " "}},
      {kDocument + "<w:body", {"head " + kDocument + "<w:body", "tail " + At(19) + " "}},
      {kDocument + "<w:body/><w:body><w:p/></w:body></w:document>",
       {"head " + kDocument + "<w:body/><w:body><w:p/></w:body></w:document>",
        "tail " + At(57) + " "}},
  };
  for (const auto& c : cases) {
    for (size_t step : {size_t(1), c.part.size()}) {
      EXPECT_EQ(PiecesOf(c.part, step), c.pieces) << c.part << " step " << step;
    }
  }
}

}  // namespace
}  // namespace merivo::wordproc
