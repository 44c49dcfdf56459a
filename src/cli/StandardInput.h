#pragma once

#include <string>

namespace merivo::cli {

// The name that stands for standard input in file options ("-") and in messages.
inline constexpr const char* kStandardInput = "-";
inline constexpr const char* kStandardInputName = "standard input";

// All of standard input; Exception when it cannot be read.
std::string ReadStandardInput();

}  // namespace merivo::cli
