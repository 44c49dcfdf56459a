#pragma once

#include <string>

namespace merivo::wordproc {

// Raises EOleException "Cannot read <file>: <fault>" for a document that cannot be read.
[[noreturn]] void FailRead(const std::string& fileName, const std::string& fault);
// Raises EOleException "Cannot save <file>: <fault>" for a document that cannot be written.
[[noreturn]] void FailWrite(const std::string& fileName, const std::string& fault);

}  // namespace merivo::wordproc
