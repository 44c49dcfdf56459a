#pragma once

#include <string>

namespace merivo::test {

// Image files of a given size in pixels, made by libpng, libjpeg-turbo and giflib. A
// resolution of 0 leaves it out of the file.
std::string MakePng(int width, int height, int dotsPerInch = 0);
// A PNG file that gives its resolution in pixels per metre, as PNG files do.
std::string MakePngPerMetre(int width, int height, unsigned pixelsPerMetre);
std::string MakeJpeg(int width, int height, int dotsPerInch = 0);
std::string MakeGif(int width, int height);

// Writes bytes to a file.
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace merivo::test
