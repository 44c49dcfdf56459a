#pragma once

#include <string>

#include <merivo/core/Problems.h>
#include <merivo/framework/SysUtils.h>

namespace merivo::cli {

// A message of the command as it goes to standard error: "merivo: ", the message on one
// line (OnOneLine) and the line end.
std::string MessageLine(const std::string& message);
// Writes MessageLine(message) to standard error.
void PrintMessage(const std::string& message);

}  // namespace merivo::cli
