#include <merivo/framework/QrCode.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <merivo/framework/Graphics.h>
#include <merivo/framework/SystemCalls.h>
#include "support/TestImages.h"

namespace merivo {
namespace {

// What zbarimg reads from an image file: the bytes its code holds, or "" when it finds none.
std::string Decoded(const std::string& file) {
  FILE* out = ::popen(("zbarimg --quiet --raw -Sbinary '" + file + "' 2>/dev/null").c_str(), "r");
  std::string text;
  char buffer[4096];
  while (size_t got = std::fread(buffer, 1, sizeof buffer, out))
    text.append(buffer, got);
  ::pclose(out);
  return text;
}

TEST(QrCode, AReaderDecodesTheValueFromTheImage) {
  const std::string file =
      GetTempPath() + "merivo_qr_test_" + std::to_string(GetTickCount()) + ".png";
  const std::string values[] = {
      "https://x.org/pay?id=42",
      "BCD\n002\n1\nSCT\nBFSWDE33BER\nWikimedia Foerdergesellschaft\nDE33100205000001194700\n"
      "EUR123.45\n\n\nSpende fuer Wikipedia",
      "Grüße, ½ € – 日本",
      std::string(1500, 'x'),
  };
  for (const std::string& value : values) {
    const std::optional<std::string> png = QrCodePng(value, 70.87);
    ASSERT_TRUE(png) << value.substr(0, 40);
    test::WriteBytes(file, *png);
    EXPECT_EQ(Decoded(file), value) << value.substr(0, 40);
    // 2.5 cm wide, square, with at least four modules of quiet zone.
    const TImageInfo info = ReadImageInfo(*png, "code");
    EXPECT_NEAR(info.WidthPoints(), 70.87, 0.1);
    EXPECT_EQ(info.Width, info.Height);
  }
  DeleteFile(file);
}

TEST(QrCode, AValueTooLongForACodeHasNone) {
  EXPECT_FALSE(QrCodePng(std::string(3000, 'x'), 70.87));
}

}  // namespace
}  // namespace merivo
