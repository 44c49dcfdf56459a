/*
 * Gives tests a look inside finished reports: the parts of a zipped document, the output of a
 * command-line tool, and the pictures of a PDF. The picture listing runs its tool through the
 * output reader, so a tool that fails is also a test failure there.
 */
#include "merivo/data/ReportFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Zip.h>

namespace merivo::test {

std::map<std::string, std::string> PartsOf(const std::string& fileName) {
  std::map<std::string, std::string> parts;
  for (wordproc::TZipEntry& entry : wordproc::ReadZip(wordproc::ReadWholeFile(fileName), fileName))
    parts[entry.Name] = std::move(entry.Data);
  return parts;
}

std::string OutputOf(const std::string& commandLine) {
  FILE* out = ::popen(commandLine.c_str(), "r");
  std::string text;
  char buffer[4096];
  while (size_t got = std::fread(buffer, 1, sizeof buffer, out))
    text.append(buffer, got);
  EXPECT_EQ(::pclose(out), 0) << commandLine << "\n" << text;
  return text;
}

std::vector<TShownImage> ImagesOfPdf(const std::string& pdf) {
  std::vector<TShownImage> images;
  std::istringstream lines(OutputOf("pdfimages -list '" + pdf + "'"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type, color, comp, bpc, enc, interp, object, generation;
    int width = 0, height = 0, ppiX = 0, ppiY = 0;
    // A line whose size columns are not numbers, such as the listing's heading, fails the
    // extraction and is skipped. The type test then drops entries like smask, which pdfimages
    // lists beside the picture they belong to.
    if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >>
            object >> generation >> ppiX >> ppiY &&
        type == "image") {
      images.push_back({width, height, ppiX, ppiY});
    }
  }
  std::sort(images.begin(), images.end());
  return images;
}

}  // namespace merivo::test
