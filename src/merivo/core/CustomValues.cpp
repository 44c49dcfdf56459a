/*
 * Turns name=value lines into a map keyed by upper-cased name; both lookups fold their argument
 * the same way.
 */
#include <merivo/core/CustomValues.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

TCustomValues::TCustomValues(const TStrings& lines) {
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    const size_t equals = line.find('=');
    // try_emplace keeps the first line of a name. "a=b=c" stores "b=c" under A; a line without "="
    // is skipped.
    if (equals != std::string::npos)
      FValues.try_emplace(UpperCase(line.substr(0, equals)), line.substr(equals + 1));
  }
}

bool TCustomValues::Has(const std::string& name) const {
  return FValues.contains(UpperCase(name));
}

std::string TCustomValues::Value(const std::string& name) const {
  const auto found = FValues.find(UpperCase(name));
  return found == FValues.end() ? std::string() : found->second;
}

}  // namespace merivo
