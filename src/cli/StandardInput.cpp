/*
 * Reads standard input in blocks of 64 KiB into one string, which is empty for empty input.
 */
#include "cli/StandardInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/SysUtils.h"

namespace merivo::cli {

std::string ReadStandardInput() {
  std::string text;
  char buffer[65536];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    text.append(buffer, got);
    // A short block means end of input or an error; ferror tells them apart afterwards.
    if (got < sizeof buffer)
      break;
  }
  if (std::ferror(stdin))
    throw Exception(std::string("cannot read ") + kStandardInputName + ": " + std::strerror(errno));
  return text;
}

}  // namespace merivo::cli
