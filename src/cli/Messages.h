#pragma once

#include <string>

#include "merivo/core/Problems.h"

namespace merivo::cli {

// A text of the template as one line of a message: line, paragraph and cell ends show as
// blanks.
std::string OnOneLine(std::string text);

// A problem on one line: what it is, the story and the quoted text, as in
// condition does not parse in body: "a >> 3".
std::string ProblemText(const TWRProblem& problem);

}  // namespace merivo::cli
