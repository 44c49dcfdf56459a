#pragma once

#include <string>

namespace merivo {

// Raises "Template NAME not found!" when the file does not exist, and names what it is
// when it is no regular file (a folder, a device, ...).
void CheckTemplateFile(const std::string& fileName);

}  // namespace merivo
