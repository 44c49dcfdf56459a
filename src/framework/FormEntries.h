#pragma once

#include <string>

// The layout of a form file, shared by its writer and its reader:
// {"class": ..., "name": ..., "properties": {...},
//  "components": [{"class": ..., "name": ..., "properties": {...}}, ...]}
namespace merivo::formfile {

inline constexpr const char* kClass = "class";
inline constexpr const char* kName = "name";
inline constexpr const char* kProperties = "properties";
inline constexpr const char* kComponents = "components";

// How messages name the entries: root "Report", components[1] "Orders".
inline std::string RootEntry(const std::string& name) {
  return "root \"" + name + "\"";
}
inline std::string ComponentEntry(size_t index, const std::string& name) {
  return std::string(kComponents) + "[" + std::to_string(index) + "] \"" + name + "\"";
}

}  // namespace merivo::formfile
