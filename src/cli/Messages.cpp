#include <merivo/cli/Messages.h>

#include <cstdio>

namespace merivo::cli {

std::string MessageLine(const std::string& message) {
  return "merivo: " + OnOneLine(message) + "\n";
}

void PrintMessage(const std::string& message) {
  const std::string line = MessageLine(message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace merivo::cli
