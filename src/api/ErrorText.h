#pragma once

#include <exception>
#include <new>
#include <string>

namespace merivo {

// What went wrong, for a message: running out of memory says so and what was being done
// (doing: "reading its rows"), anything else gives its own message.
inline std::string ErrorText(const std::exception& e, const std::string& doing) {
  if (dynamic_cast<const std::bad_alloc*>(&e))
    return "out of memory while " + doing;
  return e.what();
}

}  // namespace merivo
