#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace merivo::test {

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The argument quoted for the shell.
inline std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace merivo::test
