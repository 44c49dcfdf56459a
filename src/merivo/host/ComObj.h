#pragma once

#include <functional>
#include <string>

#include <merivo/framework/Export.h>
#include <merivo/host/OleVariant.h>

namespace merivo {

using TOleServerFactory = std::function<DispatchPtr()>;

// Registers an in-process automation server under a program identifier
// (compared without regard to letter case); a later registration replaces it.
MERIVO_EXPORT void RegisterOleServer(const std::string& progId, TOleServerFactory factory);
MERIVO_EXPORT void UnregisterOleServer(const std::string& progId);

// Creates a new instance of the server registered under progId;
// EOleException naming the identifier when none is.
MERIVO_EXPORT OleVariant CreateOleObject(const std::string& progId);

}  // namespace merivo
