#include <merivo/framework/QrCode.h>

#include <png.h>
#include <qrencode.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The modules of the quiet zone on each side, as the standard asks.
constexpr int kQuietModules = 4;
// Pixels per module: sharp at any size a report prints a code at.
constexpr int kModulePixels = 8;

void AppendPng(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void FlushPng(png_structp) {}

// What a PNG of a code is made from: its size in pixels, its resolution, its modules.
struct TPngOfCode {
  int Size;
  png_uint_32 PixelsPerMetre;
  const QRcode* Code;
  png_bytep Row;
};

bool IsDark(const TPngOfCode& image, int x, int y) {
  const int column = x / kModulePixels - kQuietModules;
  const int line = y / kModulePixels - kQuietModules;
  const int width = image.Code->width;
  if (column < 0 || line < 0 || column >= width || line >= width)
    return false;
  // The lowest bit of each module tells whether it is dark.
  return (image.Code->data[line * width + column] & 1) != 0;
}

// Writes the image as a 1-bit grey PNG; false when libpng fails. Nothing here needs
// destroying, as libpng leaves through longjmp.
bool WriteRows(png_structp png, png_infop info, const TPngOfCode& image) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  const auto size = static_cast<png_uint_32>(image.Size);
  png_set_IHDR(png, info, size, size, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, image.PixelsPerMetre, image.PixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < image.Size; ++y) {
    for (int x = 0; x < image.Size; x += 8) {
      png_byte bits = 0xFF;
      for (int bit = 0; bit < 8 && x + bit < image.Size; ++bit) {
        if (IsDark(image, x + bit, y))
          bits = static_cast<png_byte>(bits & ~(0x80u >> bit));
      }
      image.Row[x / 8] = bits;
    }
    png_write_row(png, image.Row);
  }
  png_write_end(png, nullptr);
  return true;
}

std::string WritePng(const QRcode& code, int size, png_uint_32 pixelsPerMetre) {
  std::string out;
  std::vector<png_byte> row(static_cast<size_t>(size + 7) / 8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info) {
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    written = WriteRows(png, info, {size, pixelsPerMetre, &code, row.data()});
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written)
    throw Exception("cannot write the PNG image of a QR code");
  return out;
}

}  // namespace

std::optional<std::string> QrCodePng(const std::string& text, double widthPoints) {
  errno = 0;
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(
      QRcode_encodeData(static_cast<int>(text.size()),
                        reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
      QRcode_free);
  if (!code) {
    if (errno == ERANGE)
      return std::nullopt;
    throw Exception("cannot make a QR code: out of memory");
  }
  const int modules = code->width + 2 * kQuietModules;
  const int size = modules * kModulePixels;
  const double metres = widthPoints / 72.0 * 0.0254;
  const auto pixelsPerMetre = static_cast<png_uint_32>(std::lround(size / metres));
  return WritePng(*code, size, pixelsPerMetre);
}

}  // namespace merivo
