#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace merivo::test {

// The parts of a .docx file by name.
std::map<std::string, std::string> PartsOf(const std::string& fileName);

// A picture as pdfimages lists it: its pixels and the resolution it is drawn at.
struct TShownImage {
  int Width, Height, PpiX, PpiY;
  bool operator<(const TShownImage& o) const {
    return std::tie(Width, Height, PpiX, PpiY) < std::tie(o.Width, o.Height, o.PpiX, o.PpiY);
  }
};

// The pictures of a PDF file, sorted.
std::vector<TShownImage> ImagesOfPdf(const std::string& pdf);

// What a program writes on its standard output; the test fails when it does not succeed.
std::string OutputOf(const std::string& commandLine);

}  // namespace merivo::test
