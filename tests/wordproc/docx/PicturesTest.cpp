#include <gtest/gtest.h>

#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/Office.h>
#include "DocxTestSupport.h"
#include "support/TestImages.h"

namespace merivo::wordproc {
namespace {

using namespace test;
using merivo::test::MakePng;
using merivo::test::WriteBytes;

// Used both to build the template's relationships and to find the written ones, so the two sides
// agree on the type.
constexpr const char* kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// A picture of the template's own image rId5 in a frame of cx x cy EMU.
std::string PictureXml(bool floating, const std::string& docPr, int64_t cx, int64_t cy) {
  // Goes into the drawing's extent and the shape's own a:ext, so both state one size. A point is
  // 12700 EMU: 1828800 x 914400 is a frame of 144 x 72 points.
  const std::string size = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
  // The extension list, the left crop and the outline are there to be checked after the image is
  // replaced: the first two belong to the old image and must go, the outline belongs to the frame
  // and must stay.
  const std::string graphic =
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "picture\"><pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "picture\"><pic:nvPicPr><pic:cNvPr id=\"7\" name=\"Old\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"rId5\"><a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-"
      "37D633B846F1}\"/></a:extLst></a:blip><a:srcRect l=\"1000\"/><a:stretch><a:fillRect/>"
      "</a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext " +
      size +
      "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:ln w=\"12700\">"
      "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></pic:spPr></pic:pic>"
      "</a:graphicData></a:graphic>";
  // docPr is pasted in as raw attributes, so the caller has to escape the angle brackets of a tag
  // in it.
  if (!floating)
    return "<w:r><w:drawing><wp:inline><wp:extent " + size + "/><wp:docPr " + docPr + "/>" +
           graphic + "</wp:inline></w:drawing></w:r>";
  return "<w:r><w:drawing><wp:anchor simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
         "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
         "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
         "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset>"
         "</wp:positionV><wp:extent " +
         size + "/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr " + docPr + "/>" + graphic +
         "</wp:anchor></w:drawing></w:r>";
}

// A template with a tag in running text, two placeholder pictures (inline and floating),
// a table with a narrow cell, and a header. Its package already holds a part and a
// relationship of the names new images would take first.
std::string PictureTemplate() {
  // The expected widths follow from these numbers, in twentieths of a point. The text is 11906 - 2
  // * 1417 = 9072 wide, or 453.6 points; the narrow cell is 1440, or 72 points, with margins of
  // 72, or 3.6 points, on either side.
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">Logo: [logo] end</w:t></w:r></w:p>"
      "<w:p>" +
      PictureXml(false, "id=\"40\" name=\"Photo\" descr=\"&lt;#image:Photo&gt;\"", 1828800,
                 914400) +
      "</w:p><w:p>" +
      PictureXml(true, "id=\"41\" name=\"Sign\" title=\"&lt;#image:Sign&gt;\"", 914400, 914400) +
      "</w:p><w:tbl><w:tblPr><w:tblCellMar><w:left w:w=\"72\" w:type=\"dxa\"/><w:right "
      "w:w=\"72\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol "
      "w:w=\"1440\"/><w:gridCol w:w=\"7000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>[cell]"
      "</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId9\"/><w:pgSz w:w=\"11906\" "
      "w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" "
      "w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
  // These relationships belong to the main part. The header gets no relationships part of its own,
  // so its ids are still free when a picture is added there.
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId5\" Type=\"" +
      std::string(kImageType) +
      "\" Target=\"media/image1.png\"/><Relationship Id=\"rIdMerivo1\" Type=\"" + kImageType +
      "\" Target=\"media/merivo1.png\"/><Relationship Id=\"rId9\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
      "Target=\"header1.xml\"/></Relationships>";
  // The two images differ in size and so in bytes, which lets a test tell whether merivo1.png was
  // kept or overwritten.
  return MakeDocx({
      {"word/document.xml", DocumentXml(body)},
      {"word/_rels/document.xml.rels", rels},
      {"word/header1.xml",
       "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<w:p><w:r><w:t>[head]</w:t></w:r></w:p></w:hdr>"},
      {"word/media/image1.png", MakePng(10, 10)},
      {"word/media/merivo1.png", MakePng(12, 12)},
  });
}

// Holds a running application and a new document with the template's content pasted in. Selection
// follows the active document, so the helpers act on wherever the test last moved it.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    FWord = OleVariant(CreateWordApplication(std::make_shared<TDocxFiles>()));
    const std::string path = Path("template.docx");
    WriteBytes(path, PictureTemplate());
    // As a report run does: the template's text goes over the clipboard into a new document.
    OleVariant source =
        FWord.Get("Documents").Call("Open", {OleVariant::ByRef(path), false, true, false});
    // The order matters: the text must be copied before the template is closed, and the new
    // document added before pasting, so that Selection then stands in it.
    Selection().Call("WholeStory");
    Selection().Call("Copy");
    source.Call("Close");
    FDoc = FWord.Get("Documents").Call("Add");
    Selection().Call("Paste");
  }
  // In Word's object model a first argument of 0 means that changes are not saved, so the edited
  // document does not hold up quitting.
  void TearDown() override { FWord.Call("Quit", {0, 0, 0}); }

  std::string Path(const std::string& name) const { return FFolder.Path() + "/" + name; }
  OleVariant Selection() const { return FWord.Get("Selection"); }
  // Selects text in the story of the selection, from its start.
  void SelectText(const std::string& text) const {
    // Unit 6 is the whole story in Word's object model. Without the move, the forward search,
    // which does not wrap, would miss text before the selection.
    Selection().Call("HomeKey", {6});
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with the
    // selection where it is; the text is printed to show which search failed.
    ASSERT_TRUE(
        Selection()
            .Get("Find")
            .Call("Execute", {text, false, false, false, false, false, true, 0, false, "", 0})
            .AsBoolean())
        << text;
  }
  std::string Image(const std::string& name, const std::string& bytes) const {
    WriteBytes(Path(name), bytes);
    return Path(name);
  }
  // Leaves saved.docx in the test's folder, so a test can reopen or convert it afterwards. A
  // second call writes to the same name.
  std::map<std::string, std::string> Saved() const {
    FDoc.Call("SaveAs", {OleVariant::ByRef(Path("saved.docx")), 0});
    return Parts(ReadWholeFile(Path("saved.docx")));
  }
  // The arguments after the file are Word's LinkToFile and SaveWithDocument: the image is stored
  // in the document, not linked.
  OleVariant AddPicture(const std::string& file) const {
    return Selection().Get("InlineShapes").Call("AddPicture", {file, false, true});
  }

  // Declared first and so destroyed last: the folder outlives the application and document that
  // use files in it.
  TTempFolder FFolder;
  OleVariant FWord;
  OleVariant FDoc;
};

// Adds three pictures to the body and one to the header, from two image files. The order of the
// insertions decides the numbers checked below, both of the media files and of the drawing ids.
TEST_F(Pictures, AddedAtNaturalSizeWithinTheColumnOrCellAndStoredOnce) {
  // 200 x 100 pixels at 144 dpi: 100 x 50 points. 2000 x 500 at 96 dpi: 1500 points wide.
  const std::string logo = Image("logo.png", MakePng(200, 100, 144));
  const std::string wide = Image("wide.png", MakePng(2000, 500));

  SelectText("[logo]");
  OleVariant picture = AddPicture(logo);
  EXPECT_DOUBLE_EQ(picture.Get("Width").AsDouble(), 100);
  EXPECT_DOUBLE_EQ(picture.Get("Height").AsDouble(), 50);
  EXPECT_EQ(picture.Get("Type").AsInteger(), 3);
  // The picture replaces the selected tag and adds no character to the text, which leaves two
  // spaces. The second "\r" ends the paragraph that holds just the inline placeholder.
  EXPECT_EQ(FDoc.Get("Content").Get("Text").AsString().substr(0, 12), "Logo:  end\r\r");

  // Wider than the page's text (453.6 points): scaled down, aspect kept.
  SelectText("end");
  picture = AddPicture(wide);
  EXPECT_DOUBLE_EQ(picture.Get("Width").AsDouble(), 453.6);
  // The natural size is 1500 x 375 points; 453.6 / 1500 = 0.3024, and 375 * 0.3024 = 113.4.
  EXPECT_DOUBLE_EQ(picture.Get("Height").AsDouble(), 113.4);

  // The cell is 72 points less its margins of 3.6 points each.
  SelectText("[cell]");
  picture = AddPicture(logo);
  EXPECT_DOUBLE_EQ(picture.Get("Width").AsDouble(), 64.8);
  // The same factor applies to the height: 64.8 / 100 * 50 = 32.4.
  EXPECT_DOUBLE_EQ(picture.Get("Height").AsDouble(), 32.4);

  // In the header, and the same image again.
  FDoc.Get("Sections")
      .Call("Item", {1})
      .Get("Headers")
      .Call("Item", {1})
      .Get("Range")
      .Call("Select");
  // SelectText searches the story that holds the selection, so the header's range has to be
  // selected first; otherwise the body would be searched.
  SelectText("[head]");
  AddPicture(logo);
  // Three added to the body and the inline placeholder. The floating placeholder and the picture
  // in the header are not counted.
  EXPECT_EQ(FDoc.Get("InlineShapes").Get("Count").AsInteger(), 4);  // the placeholder too

  auto parts = Saved();
  // Two images, named past the package's own merivo1.png; the template's stay.
  EXPECT_EQ(parts["word/media/merivo2.png"], ReadWholeFile(logo));
  EXPECT_EQ(parts["word/media/merivo3.png"], ReadWholeFile(wide));
  // The logo was inserted three times but is stored once, so two new files cover four insertions.
  EXPECT_EQ(parts.count("word/media/merivo4.png"), 0u);
  EXPECT_EQ(parts["word/media/merivo1.png"], MakePng(12, 12));
  const std::string& rels = parts["word/_rels/document.xml.rels"];
  EXPECT_NE(rels.find("Id=\"rIdMerivo2\" Type=\"" + std::string(kImageType) +
                      "\" Target=\"media/merivo2.png\""),
            std::string::npos)
      << rels;
  EXPECT_NE(rels.find("Id=\"rIdMerivo3\""), std::string::npos) << rels;
  // One is the template's own id and two are new: both uses of the logo in the body share a
  // relationship.
  EXPECT_EQ(CountOf(rels, "rIdMerivo"), 3u);
  // Relationship ids are local to a part. The header starts again at rIdMerivo1, yet its target is
  // the same merivo2.png that the body uses.
  EXPECT_NE(parts["word/_rels/header1.xml.rels"].find("Target=\"media/merivo2.png\""),
            std::string::npos);
  EXPECT_NE(parts["word/header1.xml"].find("r:embed=\"rIdMerivo1\""), std::string::npos);
  // MakeDocx declares content types for rels and xml but not for png, so saving has to add this
  // one.
  EXPECT_NE(parts["[Content_Types].xml"].find("Extension=\"png\" ContentType=\"image/png\""),
            std::string::npos);
  // New drawing ids follow the largest of the template (41).
  const std::string& main = parts["word/document.xml"];
  // Ids follow the order of insertion across the parts: 42 for the logo, 43 for the wide picture,
  // 44 in the cell and 45 in the header.
  EXPECT_NE(main.find("<wp:docPr id=\"42\""), std::string::npos);
  EXPECT_NE(main.find("<wp:docPr id=\"44\""), std::string::npos);
  EXPECT_NE(parts["word/header1.xml"].find("<wp:docPr id=\"45\""), std::string::npos);

  // Read back: the pictures at their sizes; LibreOffice shows all four.
  auto read = TDocxFiles().Open(Path("saved.docx"));
  std::vector<int64_t> widths;
  for (const TShape* shape : InlineShapesIn(read->Main()))
    widths.push_back(shape->Picture()->WidthEmu);
  // In document order and in EMU: 100, 453.6, 144 and 64.8 points times 12700. The placeholder
  // stands third because its paragraph comes before the table.
  EXPECT_EQ(widths, (std::vector<int64_t>{1270000, 5760720, 1828800, 822960}));
  const std::string pdf =
      ConvertWithOffice(Path("saved.docx"), "pdf", Path("pdf"), "the check", "saved.docx");
  // A PDF file starts with this signature, so LibreOffice opened the package and wrote a result.
  EXPECT_EQ(ReadWholeFile(pdf).substr(0, 5), "%PDF-");
}

// The picture goes in at the position given in characters, behind letters of several
// bytes.
TEST_F(Pictures, AddedWherePositionsCountingCharactersSay) {
  const std::string logo = Image("logo.png", MakePng(20, 10));
  Selection().Call("WholeStory");
  Selection().Put("Text", "Gr\u00FC\u00DFe x");
  Selection().Call("HomeKey", {6});
  // Moves by five characters without extending the selection. The word before the space has five
  // characters but seven bytes in UTF-8, so counting bytes would stop in the middle of its fourth
  // letter.
  Selection().Call("MoveRight", {1, 5, false});
  AddPicture(logo);
  const std::string main = Saved()["word/document.xml"];
  EXPECT_LT(main.find("Gr\u00FC\u00DFe</w:t>"), main.find("<wp:inline"));
  EXPECT_LT(main.find("<wp:inline"), main.find(" x</w:t>"));
}

TEST_F(Pictures, PlaceholderShowsAnotherImageInItsFrame) {
  const std::string tall = Image("tall.png", MakePng(100, 300));
  OleVariant photo = FDoc.Get("InlineShapes").Call("Item", {1});
  // The alternative text comes from the drawing's descr attribute and Title from title. The two
  // placeholders carry their tag in different ones, so both ways of marking a picture are covered.
  EXPECT_EQ(photo.Get("AlternativeText").AsString(), "<#image:Photo>");
  EXPECT_DOUBLE_EQ(photo.Get("Width").AsDouble(), 144);
  OleVariant sign = FDoc.Get("Shapes").Call("Item", {1});
  EXPECT_EQ(sign.Get("Type").AsInteger(), 13);
  EXPECT_EQ(sign.Get("Title").AsString(), "<#image:Sign>");
  EXPECT_EQ(sign.Get("AlternativeText").AsString(), "");

  // The new image is 100 x 300 pixels, so its proportions differ clearly from the frame's 144 x 72
  // points.
  photo.Get("Fill").Call("UserPicture", {tall});
  OleVariant crop = photo.Get("PictureFormat").Get("Crop");
  EXPECT_DOUBLE_EQ(crop.Get("PictureWidth").AsDouble(), 144);  // stretched over the frame
  crop.Put("PictureWidth", 24.0);                              // 1:3 in a frame 72 high
  EXPECT_DOUBLE_EQ(crop.Get("ShapeWidth").AsDouble(), 144);
  EXPECT_DOUBLE_EQ(crop.Get("PictureWidth").AsDouble(), 24);
  photo.Put("AlternativeText", "");
  // This frame gets no crop, so its image stays stretched over the square.
  sign.Get("Fill").Call("UserPicture", {tall});
  sign.Put("Title", "");

  auto parts = Saved();
  const std::string& main = parts["word/document.xml"];
  // The frames keep their size, border and position; the image is the new one, centred.
  EXPECT_EQ(CountOf(main, "r:embed=\"rIdMerivo2\""), 2u) << main;
  EXPECT_EQ(CountOf(main, "<a:ln w=\"12700\">"), 2u);
  EXPECT_NE(main.find("<wp:extent cx=\"1828800\" cy=\"914400\"/>"), std::string::npos);
  // A negative crop leaves space around the image. The frame is 144 points wide and the image 24,
  // which leaves 60 on either side; 60 / 24 is 250 percent, written in thousandths of a percent as
  // 250000.
  EXPECT_NE(main.find("<a:srcRect l=\"-250000\" r=\"-250000\"/>"), std::string::npos) << main;
  EXPECT_NE(main.find("<wp:positionH relativeFrom=\"column\">"), std::string::npos);
  // Clearing the alternative text and the title has to remove the tags from the saved XML as well.
  EXPECT_EQ(main.find("&lt;#image"), std::string::npos);
  EXPECT_EQ(main.find("a:extLst"), std::string::npos);  // no other rendition of the old image
  EXPECT_EQ(main.find("srcRect l=\"1000\""), std::string::npos);
  EXPECT_EQ(parts["word/media/merivo2.png"], ReadWholeFile(tall));
  // The result is not examined: a conversion that fails raises an exception, which fails the test.
  ConvertWithOffice(Path("saved.docx"), "pdf", Path("pdf"), "the check", "saved.docx");
}

TEST_F(Pictures, BadPictureFilesAndShapesAreNamed) {
  WriteBytes(Path("notes.txt"), "just text");
  const std::string missing = Path("missing.png");
  // Selected before the failing calls, so the end of the test can check that none of them removed
  // the text a picture would have replaced.
  SelectText("[logo]");
  EXPECT_NE(FailureOf([&] { AddPicture(missing); }).find("the file " + missing + " does not exist"),
            std::string::npos);
  EXPECT_NE(FailureOf([&] {
              AddPicture(Path("notes.txt"));
            }).find(Path("notes.txt") + " is not a PNG, JPEG or GIF image"),
            std::string::npos);
  EXPECT_NE(FailureOf([&] { AddPicture(FFolder.Path()); }).find("is not a file"),
            std::string::npos);
  const std::string logo = Image("logo.png", MakePng(4, 4));
  // The second argument asks for a linked picture. It has to be refused, but the wording of the
  // error is left open.
  EXPECT_NE(FailureOf([&] {
              Selection().Get("InlineShapes").Call("AddPicture", {logo, true, true});
            }),
            "");
  // Nothing was changed by the failures.
  EXPECT_EQ(FDoc.Get("InlineShapes").Get("Count").AsInteger(), 1);
  EXPECT_EQ(Selection().Get("Text").AsString(), "[logo]");
}

}  // namespace
}  // namespace merivo::wordproc
