#pragma once

#include <string>
#include <unordered_map>

#include <merivo/framework/Classes.h>

namespace merivo {

// The custom values by name, as TStrings::GetValue gives them (the value of the first line
// of a name, letter case ignored), looked up without going over the lines each time.
class TCustomValues {
 public:
  explicit TCustomValues(const TStrings& lines);

  // Whether a line has the name.
  bool Has(const std::string& name) const;
  // The value of the first line with the name; empty when none has it.
  std::string Value(const std::string& name) const;

 private:
  // By the name in upper case: the value of its first line.
  std::unordered_map<std::string, std::string> FValues;
};

}  // namespace merivo
