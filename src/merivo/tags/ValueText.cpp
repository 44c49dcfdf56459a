/*
 * Rewrites the line ends of a value in one pass, copying all other bytes unchanged.
 */
#include <merivo/tags/ValueText.h>

namespace merivo {

std::string InOneParagraph(std::string value) {
  if (value.find('\n') == std::string::npos && value.find('\r') == std::string::npos)
    return value;
  std::string text;
  text.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') {
      // The LF of a CR LF is skipped, so "a\r\nb" gives one break, not two.
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
        ++i;
      text += '\v';
    } else {
      text += value[i];
    }
  }
  return text;
}

}  // namespace merivo
