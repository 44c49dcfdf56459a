/*
 * Checks the lookup of registered resources and the reader of BMP headers. TResourceRegistration
 * adds bytes under a name for as long as it lives, and FindResource returns the latest entry. For
 * the reader, MakeBitmap builds a file from a TBitmapHeader, whose defaults describe a valid
 * image, so a case only sets the fields it is about.
 */
#include <merivo/framework/Resources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo {
namespace {

TEST(ResourcesTest, FindsTheLatestEntryOfANameWithoutRegardToCase) {
  static const uint8_t first[] = {1, 2, 3};
  static const uint8_t second[] = {4, 5};
  EXPECT_FALSE(FindResource("TTESTGLYPH").has_value());
  {
    TResourceRegistration older("TTestGlyph", first);
    ASSERT_TRUE(FindResource("ttestglyph").has_value());
    // Comparing pointers shows that FindResource hands out the registered bytes themselves, so
    // they must stay valid while registered.
    EXPECT_EQ(FindResource("TTESTGLYPH")->data(), first);
    {
      TResourceRegistration newer("TTESTGLYPH", second);
      EXPECT_EQ(FindResource("TTestGlyph")->data(), second);
      EXPECT_EQ(FindResource("TTestGlyph")->size(), 2u);
    }
    EXPECT_EQ(FindResource("TTestGlyph")->data(), first);
  }
  EXPECT_FALSE(FindResource("TTESTGLYPH").has_value());
}

// Both arrays hold the same byte, so only their addresses tell them apart: unregistering needs the
// array the entry was made with.
TEST(ResourcesTest, UnregisteringBytesThatWereNotRegisteredKeepsTheEntry) {
  static const uint8_t registered[] = {1};
  static const uint8_t other[] = {1};
  TResourceRegistration registration("TOTHERGLYPH", registered);
  UnregisterResource("TOTHERGLYPH", other);
  EXPECT_EQ(FindResource("TOTHERGLYPH")->data(), registered);
}

// The defaults give 14 + 40 header bytes, 64 for a table of 16 colours and 24 rows of 12 bytes,
// 406 in all.
struct TBitmapHeader {
  int32_t Width = 24;
  int32_t Height = 24;
  uint16_t Planes = 1;
  uint16_t BitsPerPixel = 4;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
  uint32_t HeaderSize = 40;
  int DroppedBytes = 0;  // bytes cut off the end of the file
};

// Writes the low byte first, as BMP stores its numbers; at + 4 must not pass the end.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A BMP file with the given header, its colour table and its pixels (all zero).
std::vector<uint8_t> MakeBitmap(const TBitmapHeader& h) {
  // Zero ColorsUsed stands for the full table of 2^bits entries; above 8 bits the file gets no
  // table.
  const uint32_t colors =
      h.BitsPerPixel <= 8 ? (h.ColorsUsed ? h.ColorsUsed : 1u << h.BitsPerPixel) : 0;
  const uint32_t offset = 14 + h.HeaderSize + colors * 4;
  // Rows are padded to a multiple of 4 bytes: 7 pixels at 24 bits are 168 bits, and (168 + 31) /
  // 32 * 4 = 24 bytes.
  const uint32_t rowBytes = (uint32_t(std::abs(h.Width)) * h.BitsPerPixel + 31) / 32 * 4;
  std::vector<uint8_t> bytes(std::max<uint32_t>(offset + rowBytes * std::abs(h.Height), 54));
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutU32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  PutU32(bytes, 10, offset);
  PutU32(bytes, 14, h.HeaderSize);
  PutU32(bytes, 18, static_cast<uint32_t>(h.Width));
  PutU32(bytes, 22, static_cast<uint32_t>(h.Height));
  bytes[26] = static_cast<uint8_t>(h.Planes);
  bytes[28] = static_cast<uint8_t>(h.BitsPerPixel);
  PutU32(bytes, 30, h.Compression);
  PutU32(bytes, 46, h.ColorsUsed);
  // The size field keeps the full length, so the file ends before its headers say. DroppedBytes
  // must not exceed the size.
  bytes.resize(bytes.size() - h.DroppedBytes);
  return bytes;
}

TEST(ResourcesTest, ReadsSizeDepthAndColourCount) {
  struct TCase {
    TBitmapHeader Header;
    TBitmapInfo Expected;
  };
  // A negative height, which means rows stored from the top, is reported as positive. Colours come
  // from ColorsUsed, or 2^bits when it is 0, and are 0 at 24 bits.
  const TCase cases[] = {
      {{.Width = 24, .Height = 24, .BitsPerPixel = 4}, {24, 24, 4, 16}},
      {{.Width = 24, .Height = 24, .BitsPerPixel = 4, .ColorsUsed = 16}, {24, 24, 4, 16}},
      {{.Width = 16, .Height = -16, .BitsPerPixel = 8, .ColorsUsed = 200}, {16, 16, 8, 200}},
      {{.Width = 3, .Height = 5, .BitsPerPixel = 1}, {3, 5, 1, 2}},
      {{.Width = 7, .Height = 2, .BitsPerPixel = 24}, {7, 2, 24, 0}},
      {{.Width = 24, .Height = 24, .BitsPerPixel = 4, .HeaderSize = 124}, {24, 24, 4, 16}},
  };
  for (const TCase& c : cases) {
    const TBitmapInfo info = ReadBitmapInfo(MakeBitmap(c.Header));
    EXPECT_EQ(info.Width, c.Expected.Width);
    EXPECT_EQ(info.Height, c.Expected.Height);
    EXPECT_EQ(info.BitsPerPixel, c.Expected.BitsPerPixel);
    EXPECT_EQ(info.Colors, c.Expected.Colors) << c.Header.BitsPerPixel << " bits";
  }
}

TEST(ResourcesTest, RefusesWhatIsNotAWholeBitmap) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    std::string Message;
  };
  std::vector<uint8_t> notBm = MakeBitmap({});
  notBm[1] = 'A';
  // Dropping 376 of the 406 bytes leaves 30, too few for the headers; dropping 1 leaves them whole
  // and cuts the pixels.
  const TCase cases[] = {
      {notBm, "Not a BMP file"},
      {MakeBitmap({.DroppedBytes = 376}), "Not a BMP file"},
      {MakeBitmap({.HeaderSize = 12}), "Unsupported BMP header of 12 bytes"},
      {MakeBitmap({.Width = 0}), "Invalid BMP image size 0 x 24"},
      {MakeBitmap({.Height = 0}), "Invalid BMP image size 24 x 0"},
      {MakeBitmap({.Planes = 2}), "Invalid BMP image size 24 x 24"},
      {MakeBitmap({.BitsPerPixel = 3}), "Unsupported BMP colour depth of 3 bits"},
      {MakeBitmap({.ColorsUsed = 17}), "BMP colour table of 17 entries for 4 bits per pixel"},
      {MakeBitmap({.DroppedBytes = 1}), "BMP file is truncated"},
  };
  for (const TCase& c : cases) {
    try {
      ReadBitmapInfo(c.Bytes);
      ADD_FAILURE() << "accepted, expected: " << c.Message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

}  // namespace
}  // namespace merivo
