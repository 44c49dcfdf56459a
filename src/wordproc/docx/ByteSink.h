#pragma once

#include <functional>
#include <string_view>

namespace merivo::wordproc {

// Where bytes that are written go, in order.
using TByteSink = std::function<void(std::string_view)>;

}  // namespace merivo::wordproc
