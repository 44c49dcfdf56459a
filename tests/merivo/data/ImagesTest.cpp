#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <merivo/core/Merivo.h>
#include "merivo/data/ReportFiles.h"
#include "merivo/data/SQLiteDatabase.h"
#include "merivo/support/DocxWord.h"
#include "support/TestImages.h"

namespace merivo {
namespace {

namespace fs = std::filesystem;
using test::ImagesOfPdf;
using test::MakeGif;
using test::MakeJpeg;
using test::MakePng;
using test::PartsOf;
using test::TShownImage;
using test::WriteBytes;

std::string Hex(const std::string& bytes) {
  static const char* const digits = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// A report of the template with pictures: tags in the header, the body and a table with
// a narrow and a wide cell, an inline and a floating placeholder, and a line of tags whose
// images are bad in every way there is.
class ImagesTest : public ::testing::Test {
 protected:
  ImagesTest() {
    fs::copy_file(test::FixturePath("data", "images.docx"), FFolder.File("images.docx"));
    // 100 x 50 points, 45 x 22.5 points, 225 x 225 points, 37.5 x 75 points.
    WriteBytes(FFolder.File("logo.png"), MakePng(200, 100, 144));
    WriteBytes(FFolder.File("small.png"), MakePng(60, 30));
    WriteBytes(FFolder.File("photo.jpg"), MakeJpeg(300, 300));
    WriteBytes(FFolder.File("notes.txt"), "not a picture");
    WriteBytes(FOther.File("outside.png"), MakePng(10, 10));

    FReport.SetFilename(FFolder.File("images.docx"));
    FReport.CustTagValues().SetText("Logo=logo.png\nSmall=" + FFolder.File("small.png") +
                                    "\nPhoto=photo.jpg\nMissing=missing.png\nText=notes.txt\n"
                                    "Outside=" +
                                    FOther.File("outside.png") + "\n");
    auto* item = static_cast<TWRDSItem*>(FReport.DataSetList().Add());
    item->SetDsName("PRODUCT");
    item->Dataset = FDatabase.Open("SELECT * FROM P");
  }

  test::TDocxWordScope FWord;
  test::TScratchFolder FFolder;
  test::TScratchFolder FOther;
  TSQLiteDatabase FDatabase{
      "CREATE TABLE P (PHOTO BLOB, NOTE BLOB, DAMAGED BLOB);"
      "INSERT INTO P VALUES (X'" +
      Hex(MakeGif(50, 100)) + "', NULL, X'" + Hex(MakePng(8, 8).substr(0, 20)) + "');"};
  TMerivo FReport{nullptr};
};

TEST_F(ImagesTest, TagsAndPlaceholdersShowTheirImagesAtTheirSizes) {
  FReport.Parse();
  FReport.SaveDoc(FFolder.File("report.docx"));
  FReport.SaveDoc(FFolder.File("report.pdf"));
  FReport.Reset();

  // Each bad image is a problem naming its file or field; its tag stays.
  std::vector<std::string> problems;
  for (const TWRProblem& problem : FReport.Problems()) {
    EXPECT_EQ(problem.Story, "body");
    problems.push_back(problem.Problem + " | " + problem.Text);
  }
  const std::string folder = fs::canonical(FFolder.Path()).string();
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "image file missing.png (value Missing) does not exist in the allowed folders | "
                "<#image:Missing>",
                "image " + folder + "/notes.txt is not a PNG, JPEG or GIF image | <#image:Text>",
                "image file " + FOther.File("outside.png") +
                    " (value Outside) does not exist in the allowed folders | <#image:Outside>",
                "image field PRODUCT.NOTE is empty | <#image:PRODUCT.NOTE>",
                "image field PRODUCT.DAMAGED is a damaged PNG image (the file ends early) | "
                "<#image:PRODUCT.DAMAGED>",
            }));

  auto parts = PartsOf(FFolder.File("report.docx"));
  // Four images, the logo stored once for its four pictures; the placeholders lost their tags.
  std::vector<std::string> media;
  for (const auto& [name, data] : parts) {
    if (name.rfind("word/media/merivo", 0) == 0)
      media.push_back(name);
  }
  EXPECT_EQ(media.size(), 4u);
  const std::string& main = parts["word/document.xml"];
  EXPECT_EQ(main.find("&lt;#image:Photo"), std::string::npos);
  EXPECT_EQ(main.find("&lt;#image:PRODUCT.PHOTO"), std::string::npos);
  EXPECT_NE(main.find("Bad: &lt;#image:Missing&gt; &lt;#image:Text&gt; &lt;#image:Outside&gt; "
                      "&lt;#image:PRODUCT.NOTE&gt; &lt;#image:PRODUCT.DAMAGED&gt;"),
            std::string::npos);
  EXPECT_EQ(parts["word/header1.xml"].find("&lt;#image"), std::string::npos);

  // LibreOffice draws each picture at the size it was given: pixels per inch of the page.
  const std::vector<TShownImage> expected = {
      {50, 100, 96, 96},     // the BLOB inline, natural size
      {50, 100, 100, 100},   // the BLOB in the floating 1 x 1 inch frame: 0.5 x 1 inch
      {60, 30, 96, 96},      // in the wide cell, natural size
      {200, 100, 144, 144},  // the logo in the header and twice in the body
      {200, 100, 144, 144}, {200, 100, 144, 144},
      {200, 100, 200, 200},  // in the narrow cell of 1 inch
      {300, 300, 300, 300},  // in the 2 x 1 inch frame: 1 x 1 inch
  };
  const std::vector<TShownImage> shown = ImagesOfPdf(FFolder.File("report.pdf"));
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].Width, expected[i].Width) << i;
    EXPECT_EQ(shown[i].Height, expected[i].Height) << i;
    EXPECT_NEAR(shown[i].PpiX, expected[i].PpiX, 2) << i;
    EXPECT_NEAR(shown[i].PpiY, expected[i].PpiY, 2) << i;
  }
}

TEST_F(ImagesTest, APlaceholderWhoseImageIsBadKeepsItsPicture) {
  FReport.CustTagValues().Insert(0, "Photo=notes.txt");
  FReport.Parse();
  FReport.SaveDoc(FFolder.File("report.docx"));
  FReport.SaveDoc(FFolder.File("report.pdf"));
  FReport.Reset();

  const std::string folder = fs::canonical(FFolder.Path()).string();
  const auto& problems = FReport.Problems();
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const TWRProblem& problem) {
    return problem.Problem == "image " + folder + "/notes.txt is not a PNG, JPEG or GIF image" &&
           problem.Text == "<#image:Photo>";
  }));
  auto parts = PartsOf(FFolder.File("report.docx"));
  // The frame, its tag and its own image stay; the template's 16 x 16 picture is drawn.
  const std::string& document = parts["word/document.xml"];
  EXPECT_NE(document.find("descr=\"&lt;#image:Photo"), std::string::npos);
  const std::vector<TShownImage> shown = ImagesOfPdf(FFolder.File("report.pdf"));
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const TShownImage& image) { return image.Width == 16; }));
}

}  // namespace
}  // namespace merivo
