/*
 * Puts a problem into one line, leaving out the story when it is empty.
 */
#include <merivo/api/ProblemText.h>

namespace merivo {

std::string ProblemText(const TWRProblem& problem) {
  std::string line = problem.Problem;
  if (!problem.Story.empty())
    line += " in " + problem.Story;
  return line + ": \"" + problem.Text + "\"";
}

}  // namespace merivo
