/*
 * Reads an image's format, pixel size and resolution from its header, without decoding the pixels.
 * The leading signature selects a reader for PNG, JPEG or GIF, which pulls bytes from a shared
 * source and fills the info. A reader that fails returns false and leaves a message; ReadImageInfo
 * turns that into an Exception only after the reader has released its decoder, so no C++ exception
 * passes through the C libraries. Size and resolution are checked last, alike for the three
 * formats.
 */
#include <merivo/framework/Graphics.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// Bytes handed to a decoder, read from the front.
struct TSource {
  // The bytes stay the caller's. At never exceeds Size, so Size - At cannot wrap around.
  const unsigned char* Data;
  size_t Size;
  size_t At;
};

// The decoders report failures by a long jump: the functions that set the jump point hold
// nothing with a destructor, and the message goes into a buffer of their caller.
struct TFailure {
  std::jmp_buf Jump;
  char Message[200];
};

// Cuts the message to 199 characters and always terminates it; the "%s" keeps percent signs in a
// decoder's text from being read as formats.
void Note(TFailure& failure, const char* message) {
  std::snprintf(failure.Message, sizeof failure.Message, "%s", message);
}

void PngRead(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<TSource*>(png_get_io_ptr(png));
  // libpng has no way to receive a short count: the callback delivers the whole length or raises
  // an error, which leaves through PngFail.
  if (length > source->Size - source->At)
    png_error(png, "the file ends early");
  std::memcpy(out, source->Data + source->At, length);
  source->At += length;
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in ReadPng.
void PngFail(png_structp png, png_const_charp message) {
  auto* failure = static_cast<TFailure*>(png_get_error_ptr(png));
  Note(*failure, message);
  std::longjmp(failure->Jump, 1);
}

// Warnings are dropped, as libpng would otherwise print them to stderr; reading goes on.
void PngWarning(png_structp, png_const_charp) {}

bool ReadPng(TSource& source, TImageInfo& info, TFailure& failure) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, PngFail, PngWarning);
  if (!png) {
    Note(failure, "out of memory");
    return false;
  }
  png_infop pngInfo = png_create_info_struct(png);
  if (!pngInfo) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    Note(failure, "out of memory");
    return false;
  }
  // Comes back with 1 when PngFail jumps. Both pointers were set before this point and do not
  // change until they are destroyed, so their values still hold after the jump.
  if (setjmp(failure.Jump)) {
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, pngInfo);
  info.Format = TImageFormat::Png;
  info.Width = static_cast<int>(png_get_image_width(png, pngInfo));
  info.Height = static_cast<int>(png_get_image_height(png, pngInfo));
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  // Without the metre as its unit, pHYs gives only the pixels' aspect ratio, from which no dpi can
  // be derived.
  if (png_get_pHYs(png, pngInfo, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x > 0 && y > 0) {
    // Pixels per metre are whole numbers: 144 dpi is stored as 5669, read back as 144.
    info.ResolutionX = std::round(x * 0.0254);
    info.ResolutionY = std::round(y * 0.0254);
  }
  png_destroy_read_struct(&png, &pngInfo, nullptr);
  return true;
}

struct TJpegError {
  // Must stay the first member: libjpeg keeps only a pointer to the manager, and JpegFail casts it
  // back to the whole struct.
  jpeg_error_mgr Manager;
  TFailure* Failure;
};

// Replaces libjpeg's default handler, which would end the process.
void JpegFail(j_common_ptr jpeg) {
  auto* error = reinterpret_cast<TJpegError*>(jpeg->err);
  char message[JMSG_LENGTH_MAX];
  jpeg->err->format_message(jpeg, message);
  Note(*error->Failure, message);
  std::longjmp(error->Failure->Jump, 1);
}

void JpegQuiet(j_common_ptr) {}

bool ReadJpeg(TSource& source, TImageInfo& info, TFailure& failure) {
  jpeg_decompress_struct jpeg;
  TJpegError error;
  jpeg.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.output_message = JpegQuiet;
  error.Failure = &failure;
  // Set before jpeg_create_decompress, since that call can already report an error through
  // JpegFail.
  if (setjmp(failure.Jump)) {
    jpeg_destroy_decompress(&jpeg);
    return false;
  }
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, source.Data, static_cast<unsigned long>(source.Size));
  // TRUE makes a stream that holds only tables and no image an error.
  jpeg_read_header(&jpeg, TRUE);
  info.Format = TImageFormat::Jpeg;
  info.Width = static_cast<int>(jpeg.image_width);
  info.Height = static_cast<int>(jpeg.image_height);
  if (jpeg.saw_JFIF_marker && jpeg.X_density > 0 && jpeg.Y_density > 0 &&
      (jpeg.density_unit == 1 || jpeg.density_unit == 2)) {
    // Unit 1 is dots per inch, unit 2 dots per centimetre: 118 per centimetre gives 118 * 2.54 =
    // 299.72 dpi.
    const double perInch = jpeg.density_unit == 1 ? 1.0 : 2.54;
    info.ResolutionX = jpeg.X_density * perInch;
    info.ResolutionY = jpeg.Y_density * perInch;
  }
  jpeg_destroy_decompress(&jpeg);
  return true;
}

// Unlike PngRead this hands over what is left and returns the count; giflib itself treats a short
// read as an error.
int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<TSource*>(gif->UserData);
  const size_t count = std::min(static_cast<size_t>(length), source->Size - source->At);
  std::memcpy(out, source->Data + source->At, count);
  source->At += count;
  return static_cast<int>(count);
}

// Needs no jump point, as giflib returns error codes. DGifOpen already reads the screen
// descriptor, so the size is there once it succeeds.
bool ReadGif(TSource& source, TImageInfo& info, TFailure& failure) {
  int error = 0;
  GifFileType* gif = DGifOpen(&source, GifRead, &error);
  if (!gif) {
    Note(failure, GifErrorString(error));
    return false;
  }
  info.Format = TImageFormat::Gif;
  info.Width = gif->SWidth;
  info.Height = gif->SHeight;
  DGifCloseFile(gif, &error);
  return true;
}

bool StartsWith(const std::string& bytes, const char* signature, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

}  // namespace

const char* TImageInfo::Extension() const {
  switch (Format) {
    case TImageFormat::Png:
      return "png";
    case TImageFormat::Jpeg:
      return "jpeg";
    case TImageFormat::Gif:
      return "gif";
  }
  return "";
}

const char* TImageInfo::ContentType() const {
  switch (Format) {
    case TImageFormat::Png:
      return "image/png";
    case TImageFormat::Jpeg:
      return "image/jpeg";
    case TImageFormat::Gif:
      return "image/gif";
  }
  return "";
}

// Looks at the signature alone, so a damaged file can pass here and still make ReadImageInfo
// throw.
bool LooksLikeImage(const std::string& bytes) {
  return StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8) || StartsWith(bytes, "\xff\xd8\xff", 3) ||
         StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6);
}

TImageInfo ReadImageInfo(const std::string& bytes, const std::string& name) {
  TSource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  TImageInfo info;
  TFailure failure;
  failure.Message[0] = '\0';
  const char* format = nullptr;
  bool read = false;
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
    format = "PNG";
    read = ReadPng(source, info, failure);
  } else if (StartsWith(bytes, "\xff\xd8\xff", 3)) {
    format = "JPEG";
    read = ReadJpeg(source, info, failure);
  } else if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) {
    format = "GIF";
    read = ReadGif(source, info, failure);
  } else {
    throw Exception(name + " is not a PNG, JPEG or GIF image");
  }
  if (!read)
    throw Exception(name + " is a damaged " + format + " image (" + failure.Message + ")");
  if (info.Width <= 0 || info.Height <= 0)
    throw Exception(name + " is a damaged " + format + " image (it has no pixels)");
  // A resolution no printer or screen has (a PNG declaring a few pixels a metre rounds
  // to 0) would make the picture endless or a speck: such a file counts as one without.
  for (double* resolution : {&info.ResolutionX, &info.ResolutionY}) {
    // Written as a negated range so that a NaN, which fails both comparisons, also gets the
    // default. Each axis is judged on its own.
    if (!(*resolution >= kMinResolution && *resolution <= kMaxResolution))
      *resolution = kDefaultResolution;
  }
  return info;
}

}  // namespace merivo
