#include <merivo/cli/Messages.h>

#include <cstdio>

namespace merivo::cli {

namespace {

// The word processor's ends of lines, paragraphs, pages and cells, and tabs.
bool IsTextBreak(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\a';
}

}  // namespace

std::string OnOneLine(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsTextBreak(text[i])) {
      line += ' ';
    } else if (byte < 0x20 || byte == 0x7f) {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 15];
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F, the control characters that some terminals take as escapes too.
      const auto code = static_cast<unsigned char>(text[++i]);
      line += "\\u00";
      line += kHex[code >> 4];
      line += kHex[code & 15];
    } else {
      line += text[i];
    }
  }
  return line;
}

std::string MessageLine(const std::string& message) {
  return "merivo: " + OnOneLine(message) + "\n";
}

void PrintMessage(const std::string& message) {
  const std::string line = MessageLine(message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace merivo::cli
