#pragma once

#include <string>
#include <string_view>

namespace merivo::cli {

// Text of the data or of a template as part of one line on the terminal: line, paragraph,
// page and cell ends and tabs show as blanks, every other control character as an escape
// ("\x1b", "\u009b"), so that no text can move the cursor, retitle the terminal or start
// a line of its own.
std::string OnOneLine(std::string_view text);

// A message of the command as it goes to standard error: "merivo: ", the message on one
// line (OnOneLine) and the line end.
std::string MessageLine(const std::string& message);
// Writes MessageLine(message) to standard error.
void PrintMessage(const std::string& message);

}  // namespace merivo::cli
