/*
 * Feeds generated and damaged image bytes to ReadImageInfo and checks the size, resolution and
 * format it reports, or the message it throws. The second argument is the name that goes into that
 * message. LooksLikeImage is checked against image bytes and against a path.
 */
#include <merivo/framework/Graphics.h>

#include <gtest/gtest.h>

#include <merivo/framework/SysUtils.h>
#include "support/TestImages.h"

namespace merivo {
namespace {

using test::MakeGif;
using test::MakeJpeg;
using test::MakePng;

TEST(Graphics, ReadsSizeAndResolutionOfEachFormat) {
  struct Case {
    std::string bytes;
    TImageFormat format;
    int width, height;
    double dpi;
  };
  const Case cases[] = {
      {MakePng(300, 150, 150), TImageFormat::Png, 300, 150, 150},
      {MakePng(40, 20), TImageFormat::Png, 40, 20, 96},  // no pHYs: 96
      {MakeJpeg(200, 100, 300), TImageFormat::Jpeg, 200, 100, 300},
      {MakeJpeg(64, 48), TImageFormat::Jpeg, 64, 48, 96},  // JFIF aspect ratio only: 96
      {MakeGif(30, 10), TImageFormat::Gif, 30, 10, 96},
  };
  for (const Case& c : cases) {
    const TImageInfo info = ReadImageInfo(c.bytes, "image");
    EXPECT_EQ(info.Format, c.format);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    // A PNG stores whole pixels per metre, so 150 dpi becomes 5906 and reads back as about 150.01;
    // the tolerance covers that.
    EXPECT_NEAR(info.ResolutionX, c.dpi, 0.1);
    EXPECT_NEAR(info.ResolutionY, c.dpi, 0.1);
  }
  const TImageInfo png = ReadImageInfo(MakePng(300, 150, 150), "logo.png");
  // Points are pixels / dpi * 72: 300 / 150 * 72 = 144 wide and 150 / 150 * 72 = 72 high.
  EXPECT_NEAR(png.WidthPoints(), 144, 0.1);
  EXPECT_NEAR(png.HeightPoints(), 72, 0.1);
  EXPECT_STREQ(png.Extension(), "png");
  EXPECT_STREQ(ReadImageInfo(MakeJpeg(8, 8), "x").ContentType(), "image/jpeg");
}

TEST(Graphics, BadBytesNameTheFile) {
  const std::string png = MakePng(20, 20);
  std::string badHeader = png;
  // Bytes 16 to 19 hold the width, after the 8-byte signature, the chunk length and its type. The
  // signature stays intact, so the data still counts as a PNG, but a damaged one.
  badHeader[17] ^= 0x55;  // inside IHDR: its checksum no longer fits
  struct Case {
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"%PDF-1.4 not an image", "photo.bin is not a PNG, JPEG or GIF image"},
      {"", "photo.bin is not a PNG, JPEG or GIF image"},
      {png.substr(0, 20), "photo.bin is a damaged PNG image"},
      {badHeader, "photo.bin is a damaged PNG image"},
      {"\xff\xd8\xff\xe0 truncated", "photo.bin is a damaged JPEG image"},
      {"GIF89a\x01", "photo.bin is a damaged GIF image"},
  };
  for (const Case& c : cases) {
    try {
      ReadImageInfo(c.bytes, "photo.bin");
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Exception& e) {
      // Only the start is compared, so the message may go on with details.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  EXPECT_TRUE(LooksLikeImage(MakeGif(2, 2)));
  EXPECT_FALSE(LooksLikeImage("/srv/images/logo.png"));
}

}  // namespace
}  // namespace merivo
