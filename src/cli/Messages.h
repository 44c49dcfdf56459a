#pragma once

#include <string>

#include "framework/SysUtils.h"
#include "merivo/core/Problems.h"

namespace merivo::cli {

// A message of the command as it goes to standard error: "merivo: ", the message on one
// line (OnOneLine) and the line end.
std::string MessageLine(const std::string& message);
// Writes MessageLine(message) to standard error.
void PrintMessage(const std::string& message);

// A problem: what it is, the story and the quoted text, as in
// condition is not a whole number in body: "abc".
std::string ProblemText(const TWRProblem& problem);

}  // namespace merivo::cli
