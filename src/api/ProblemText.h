#pragma once

#include <string>

#include <merivo/core/Problems.h>

namespace merivo {

// A problem: what it is, the story and the quoted text, as in
// condition is not a whole number in body: "abc".
std::string ProblemText(const TWRProblem& problem);

}  // namespace merivo
