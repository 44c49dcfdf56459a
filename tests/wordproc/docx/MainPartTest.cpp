#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/BodyPieces.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/model/Document.h>
#include "DocxTestSupport.h"
#include "FolderDocx.h"

namespace merivo::wordproc {
namespace {

using namespace test;

// A main part with a comment after the body's start that makes it larger than a piece, so
// that it is read in pieces.
std::string InPieces(std::string part) {
  if (const size_t body = part.find("<w:body>"); body != std::string::npos) {
    part.insert(body + 8, "<!--" + std::string(TBodyPieces::kPieceSize, ' ') + "-->");
  }
  return part;
}

// A main part in UTF-32, which is read whole rather than in pieces.
std::string InUtf32(const std::string& xml) {
  const std::wstring wide = L"\xFEFF" + pugi::as_wide(xml);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// A body of every kind of block and of what stands between blocks, rows and cells, with a
// table long enough that its part is inflated in several pieces.
std::string VariedBody() {
  return "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/>\n  "
         "<w:p><w:pPr><w:pStyle w:val=\"Title\"/><w:rPr><w:b/></w:rPr></w:pPr>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear &lt;#Name&gt;, </w:t></w:r>"
         "<w:r><w:t>a&amp;b</w:t><w:tab/><w:br/><w:sym w:char=\"F04A\"/></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText>"
         "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
         "<w:hyperlink r:id=\"rId9\" w:tooltip=\"a > b\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
         "<w:bookmarkEnd w:id=\"0\"/></w:p>\n"
         "<!-- <w:p> in a comment --><?pi <w:tbl>?>"
         "<w:sdt><w:sdtPr><w:alias w:val=\"block\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in a "
         "control</w:t></w:r></w:p></w:sdtContent></w:sdt>"
         "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>"
         "<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
         "<w:bookmarkStart w:id=\"1\" w:name=\"rows\"/>"
         "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>"
         "<w:p><w:r><w:t>head</w:t></w:r></w:p></w:tc></w:tr>"
         "<w:sdt><w:sdtContent><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>"
         "<w:customXml w:element=\"c\"><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr>"
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>"
         "</w:tc></w:customXml></w:tr></w:sdtContent></w:sdt><w:bookmarkEnd w:id=\"1\"/>" +
         Repeat(
             "<w:tr><w:tc><w:p><w:r><w:t>Row #</w:t></w:r></w:p></w:tc><w:tc><w:p w14:paraId=\"1\">"
             "<w:r><w:rPr><w:i/></w:rPr><w:t><![CDATA[<b> & c]]></w:t></w:r></w:p></w:tc></w:tr>\n",
             4000) +
         "</w:tbl>"
         "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr><w:tblPr><w:jc w:val=\"center\"/></w:tblPr>"
         "<w:tblPr><w:jc w:val=\"right\"/></w:tblPr></w:tbl>"
         "<w:tbl><w:tblGrid/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:tbl/>"
         "<w:p xmlns:x=\"urn:x\" x:y=\"1\"><w:r><w:t>declared below the root</w:t></w:r></w:p>"
         "<w:p><w:r><w:t>math </w:t></w:r><m:oMath xmlns:m=\"urn:m\"><m:r><m:t>x</m:t></m:r>"
         "</m:oMath></w:p>"
         "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\"/></w:sectPr></w:pPr></w:p>"
         "<w:altChunk r:id=\"rId8\"/>"
         "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr><w:sectPr><w:pgSz w:w=\"1\"/>"
         "</w:sectPr><w:bookmarkStart w:id=\"2\" w:name=\"end\"/>\n";
}

// A document is read the same in pieces as it is read whole: the same stories, and every
// part it is saved with the same, byte for byte.
TEST(DocxMainPart, ReadInPiecesAsWhole) {
  const std::string docs[] = {MakeDocx({{"word/document.xml", DocumentXml(VariedBody())}}),
                              ReadWholeFile(Fixture("Template.docx")),
                              ReadWholeFile(Fixture("Shapes.docx")), DocxOfFolder(StoriesFolder())};
  for (const std::string& docx : docs) {
    std::map<std::string, std::string> parts = Parts(docx);
    const std::string main = InPieces(parts["word/document.xml"]);
    parts["word/document.xml"] = main;
    const std::unique_ptr<TDocument> inPieces = Read(MakeDocx(parts));
    parts["word/document.xml"] = InUtf32(main);
    const std::unique_ptr<TDocument> whole = Read(MakeDocx(parts));
    EXPECT_EQ(StoryTexts(*inPieces), StoryTexts(*whole));
    EXPECT_EQ(Parts(WriteDocx(*inPieces, "out.docx")), Parts(WriteDocx(*whole, "out.docx")));
  }
}

// The main part is the one the package's relationships name; a word/document.xml beside it
// is a part like any other, kept as it is.
TEST(DocxMainPart, IsThePartTheRelationshipsName) {
  const std::string other = "<?xml version=\"1.0\"?><w:document/>";
  const std::string docx = MakeDocx(
      {{"_rels/.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/main.xml\"/></Relationships>"},
       {"word/main.xml", InPieces(DocumentXml("<w:p><w:r><w:t>main</w:t></w:r></w:p>"))},
       {"word/document.xml", other}});
  const std::unique_ptr<TDocument> document = Read(docx);
  EXPECT_EQ(StoryText(document->Main()), "main\r");
  std::map<std::string, std::string> written = Parts(WriteDocx(*document, "out.docx"));
  EXPECT_EQ(written["word/document.xml"], other);
  EXPECT_NE(written["word/main.xml"].find("<w:t>main</w:t>"), std::string::npos);
}

// Every fault of the XML is found wherever it stands, in a piece of the body or in what
// stands around it, and reported as it is for the part parsed whole: with its byte in the
// part. Elements may be nested as deeply below the root in a piece as anywhere.
TEST(DocxMainPart, FaultsOfThePiecesAreThoseOfThePart) {
  // More than a piece of rows: what follows them is read under a copy of the table's tag.
  const std::string rows =
      Repeat("<w:tr><w:tc><w:p><w:r><w:t>#</w:t></w:r></w:p></w:tc></w:tr>", 1500);
  auto links = [](int levels) {
    return Repeat("<w:hyperlink>", levels) + "<w:r><w:t>x</w:t></w:r>" +
           Repeat("</w:hyperlink>", levels);
  };
  const std::string closed = DocumentXml("<w:p/>");
  struct {
    std::string part;
    std::string fault;  // "" when it is read
  } cases[] = {
      {DocumentXml("<w:tbl>" + rows + "<w:tr><w:tc><w:p></w:tc></w:tr>" + rows + "</w:tbl>"),
       "Start-end tags mismatch"},
      {DocumentXml("<w:p/><w:tbl w:a=b>" + rows + "</w:tbl>"), "Error parsing element attribute"},
      {DocumentXml("<w:p/><w:tbl>" + rows).substr(0, 80000), "malformed XML"},
      {DocumentXml("<w:p/><w:tbl>" + rows + "<w:tr><!-- unclosed"), "malformed XML"},
      {"<w:document><w:body><w:p/><w:p>", "Start-end tags mismatch"},
      {"<w:document><w:body><w:p/>", "Start-end tags mismatch"},
      {DocumentXml("<w:p/><!DOCTYPE x [<w:p/>]><w:p/>"), "document type declaration"},
      {"<!DOCTYPE x [<!ENTITY e \"boom\">]>" + DocumentXml("<w:p>&e;</w:p>"), "DOCTYPE"},
      {closed + "</w:x>", "Start-end tags mismatch"},
      {std::string(closed).insert(closed.size() - 13, "<w:x a=></w:x>"), "attribute"},
      {DocumentXml("<w:p/>" + std::string("<w:p>\0</w:p>", 12) + "<w:p/>"), "malformed XML"},
      {DocumentXml("<w:p/><"), "malformed XML"},
      // The deepest node at depth 999 below the root is read, at 1000 refused.
      {DocumentXml("<w:p>" + links(994) + "</w:p>"), ""},
      {DocumentXml("<w:p>" + links(995) + "</w:p>"), "nested too deeply"},
      {DocumentXml("<w:tbl>" + rows + "<w:tr><w:tc><w:p>" + links(991) +
                   "</w:p></w:tc></w:tr></w:tbl>"),
       ""},
      {DocumentXml("<w:tbl>" + rows + "<w:tr><w:tc><w:p>" + links(992) +
                   "</w:p></w:tc></w:tr></w:tbl>"),
       "nested too deeply"},
  };
  for (const auto& c : cases) {
    const std::string part = InPieces(c.part);
    pugi::xml_document xml;
    const std::string whole =
        FailureOf([&] { LoadXml(xml, part, "/data/bad.docx", "word/document.xml"); });
    TDocument document;
    const std::string inPieces = FailureOf([&] {
      ReadDocx(MakeDocx({{"word/document.xml", part}}), "/data/bad.docx", document);
    });
    EXPECT_EQ(inPieces, whole) << c.part.substr(0, 300);
    if (c.fault.empty()) {
      EXPECT_EQ(whole, "");
    } else {
      EXPECT_NE(whole.find(c.fault), std::string::npos) << whole;
    }
  }
}

}  // namespace
}  // namespace merivo::wordproc
