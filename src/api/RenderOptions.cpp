/*
 * Cuts a NAME=VALUE option in two, refusing text without a usable name.
 */
#include <merivo/api/RenderOptions.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

std::pair<std::string, std::string> SplitAssignment(const std::string& option,
                                                    const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || Trim(text.substr(0, equals)).empty()) {
    throw EUsageError(option + " expects NAME=VALUE, got \"" + text + "\"");
  }
  // " a=b=c" gives " a" and "b=c": the name is returned untrimmed, and the value may be empty.
  return {text.substr(0, equals), text.substr(equals + 1)};
}

}  // namespace merivo
