/*
 * Turns a tick count into decimal text, its signedness fixed at compile time.
 */
#include <merivo/word/TickCountText.h>

namespace merivo {

std::string TickCountText(uint32_t tickCount) {
#ifdef MERIVO_D3
  // 3000000000 becomes "-1294967296" here.
  return std::to_string(static_cast<int32_t>(tickCount));
#else
  return std::to_string(tickCount);
#endif
}

}  // namespace merivo
