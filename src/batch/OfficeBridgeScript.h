#pragma once

#include <string>

namespace merivo::batch {

// The Python program of OfficeBridge.py, which drives one LibreOffice through UNO.
std::string OfficeBridgeScript();

}  // namespace merivo::batch
