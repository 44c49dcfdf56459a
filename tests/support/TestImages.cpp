/*
 * Encodes small generated pictures as PNG, JPEG and GIF and returns the file's bytes in a string.
 * PNG and JPEG share the RGB gradient from Pixels, while GIF writes palette indexes of its own.
 * The PNG and GIF libraries write through callbacks that append to the string; JPEG goes to a
 * memory buffer that is copied at the end. WriteBytes puts such a string on disk.
 */
#include "support/TestImages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace merivo::test {

namespace {

// A gradient, so that the images are not all alike.
std::vector<unsigned char> Pixels(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows follow each other without padding, three bytes to a pixel.
      unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Dividing by width - 1 takes the last column to 255: with width 5, x = 2 gives 510 / 4 =
      // 127. A width of 1 divides by 1 instead of 0.
      p[0] = static_cast<unsigned char>(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = static_cast<unsigned char>(y * 255 / (height > 1 ? height - 1 : 1));
      p[2] = 128;
    }
  }
  return rgb;
}

void PngWrite(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// Has to exist although there is nothing to flush: given no flush function, libpng would use its
// default, which treats the string as a FILE.
void PngFlush(png_structp) {}

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

}  // namespace

std::string MakePng(int width, int height, int dotsPerInch) {
  // Adding 0.5 rounds to the nearest whole number: 96 dots per inch is 3779.53 per metre and
  // becomes 3780.
  return MakePngPerMetre(
      width, height, static_cast<png_uint_32>(dotsPerInch > 0 ? dotsPerInch / 0.0254 + 0.5 : 0));
}

std::string MakePngPerMetre(int width, int height, unsigned pixelsPerMetre) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point.
  if (setjmp(png_jmpbuf(png)))
    std::abort();
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Has to be set before png_write_info, which writes the chunk.
  if (pixelsPerMetre > 0)
    png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  std::vector<unsigned char> rgb = Pixels(width, height);
  for (int y = 0; y < height; ++y)
    png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MakeJpeg(int width, int height, int dotsPerInch) {
  jpeg_compress_struct jpeg;
  jpeg_error_mgr error;
  jpeg.err = jpeg_std_error(&error);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = static_cast<JDIMENSION>(width);
  jpeg.image_height = static_cast<JDIMENSION>(height);
  jpeg.input_components = 3;
  jpeg.in_color_space = JCS_RGB;
  jpeg_set_defaults(&jpeg);
  // Must follow jpeg_set_defaults, which resets the density fields. Unit 1 means dots per inch.
  if (dotsPerInch > 0) {
    jpeg.density_unit = 1;
    jpeg.X_density = static_cast<UINT16>(dotsPerInch);
    jpeg.Y_density = static_cast<UINT16>(dotsPerInch);
  }
  jpeg_start_compress(&jpeg, TRUE);
  std::vector<unsigned char> rgb = Pixels(width, height);
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (jpeg.next_scanline < jpeg.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(jpeg.next_scanline) * width * 3];
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  // buffer and size are final only after jpeg_finish_compress. libjpeg allocated the buffer with
  // malloc, so it is freed here once copied.
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

std::string MakeGif(int width, int height) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  GifColorType colors[256];
  for (int i = 0; i < 256; ++i)
    colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 128};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      line[static_cast<size_t>(x)] = static_cast<GifPixelType>((x + y) % 256);
    EGifPutLine(gif, line.data(), width);
  }
  // Closing writes the end of the file, so out is complete only after this.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  if (!file)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace merivo::test
