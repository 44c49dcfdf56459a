#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace merivo {

// The value of a condition: its text without surrounding blanks and control
// characters, read as a whole decimal number with an optional sign that fits a signed
// 32-bit integer; a negative number counts as 0. None when the text is no such number.
std::optional<int32_t> ConditionValue(const std::string& condition);

// What replaces a condition that is no number: "CONDITION ERROR-", the first 80
// characters of the trimmed condition, "..".
std::string ConditionErrorText(const std::string& condition);

}  // namespace merivo
