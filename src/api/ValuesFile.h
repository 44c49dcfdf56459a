#pragma once

#include <string>
#include <vector>

namespace merivo {

// The custom values of a values file as NAME=VALUE lines, names trimmed, in the file's
// order. The file holds NAME=VALUE lines (blank lines and lines starting with "#" are
// skipped), or, when its name ends in ".json", one JSON object of names to strings,
// numbers (their JSON text), booleans ("True", "False") or null (an empty value).
// "-" reads standard input, which holds JSON when it starts with "{". Exception naming
// the file (and the line) at fault.
std::vector<std::string> ReadValuesFile(const std::string& fileName);

}  // namespace merivo
