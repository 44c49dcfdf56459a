#include "cli/Messages.h"

#include <cstdio>

namespace merivo::cli {

std::string MessageLine(const std::string& message) {
  return "merivo: " + OnOneLine(message) + "\n";
}

void PrintMessage(const std::string& message) {
  const std::string line = MessageLine(message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string ProblemText(const TWRProblem& problem) {
  std::string line = problem.Problem;
  if (!problem.Story.empty())
    line += " in " + problem.Story;
  return line + ": \"" + problem.Text + "\"";
}

}  // namespace merivo::cli
