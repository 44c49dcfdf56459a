#pragma once

#include <string>

#include <merivo/core/Problems.h>

namespace merivo {

// A problem: what it is, the story and the quoted text, as in
// condition does not parse in body: "a >> 3".
std::string ProblemText(const TWRProblem& problem);

}  // namespace merivo
