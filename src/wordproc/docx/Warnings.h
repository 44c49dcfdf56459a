#pragma once

#include <functional>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo::wordproc {

// Tells the host of something this layer did on its own that the user should know of (a
// part of a file left out, for instance). The default handler writes "merivo: warning: "
// and the message to standard error.
void Warn(const std::string& message);

// Installs how warnings reach the user; an empty handler restores the default.
MERIVO_EXPORT void SetWarningHandler(std::function<void(const std::string& message)> handler);
// Installs where the warnings of the calling thread go, ahead of the handler above, so
// that each of several reports made at once keeps its own; an empty handler removes it.
MERIVO_EXPORT void SetThreadWarningHandler(std::function<void(const std::string& message)> handler);

}  // namespace merivo::wordproc
