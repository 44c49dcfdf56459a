#pragma once

#include <string>

namespace merivo {

// The extension of a report's name in lower case, with its dot: what decides its format.
std::string OutputExtension(const std::string& fileName);

// EUsageError when the name's extension is none of the formats a report is saved in.
void CheckOutputName(const std::string& fileName);

// Exception when the report cannot go there: something that is not a regular file
// stands under the name, or its folder does not exist.
void CheckOutputPlace(const std::string& fileName);

}  // namespace merivo
