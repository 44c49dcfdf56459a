/*
 * Prepares template text and problems for use in messages.
 */
#include "cli/Messages.h"

namespace merivo::cli {

std::string OnOneLine(std::string text) {
  for (char& c : text) {
    // Without the cast, UTF-8 bytes from 0x80 up would be blanked where char is signed.
    if (static_cast<unsigned char>(c) < ' ')
      c = ' ';
  }
  return text;
}

std::string ProblemText(const TWRProblem& problem) {
  std::string line = problem.Problem;
  if (!problem.Story.empty())
    line += " in " + problem.Story;
  return line + ": \"" + problem.Text + "\"";
}

}  // namespace merivo::cli
