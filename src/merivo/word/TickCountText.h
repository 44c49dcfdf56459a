#pragma once

#include <cstdint>
#include <string>

namespace merivo {

// The tick count as the temporary file name carries it: as an unsigned decimal number,
// or, in the MerivoD3 build, as a signed 32-bit one (negative past 2^31 milliseconds).
std::string TickCountText(uint32_t tickCount);

}  // namespace merivo
