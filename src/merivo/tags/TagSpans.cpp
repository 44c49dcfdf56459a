#include "merivo/tags/TagSpans.h"

#include "framework/SysUtils.h"

namespace merivo {

std::vector<TTagSpan> TagSpans(const std::string& text, const std::string& prefix,
                               const std::string& postfix) {
  std::vector<TTagSpan> spans;
  if (prefix.empty() || postfix.empty())
    return spans;
  const std::string upper = UpperCase(text);
  const std::string upperPrefix = UpperCase(prefix);
  const std::string upperPostfix = UpperCase(postfix);
  for (size_t start = upper.find(upperPrefix); start != std::string::npos;) {
    TTagSpan& span = spans.emplace_back();
    span.Start = start;
    span.NameStart = start + upperPrefix.size();
    span.NameEnd = upper.find(upperPostfix, span.NameStart);
    if (span.NameEnd == std::string::npos)
      break;
    span.End = span.NameEnd + upperPostfix.size();
    start = upper.find(upperPrefix, span.End);
  }
  return spans;
}

int PrefixCount(const std::string& text, const std::string& prefix) {
  if (prefix.empty())
    return 0;
  const std::string upperText = UpperCase(text);
  const std::string upperPrefix = UpperCase(prefix);
  int count = 0;
  for (size_t at = upperText.find(upperPrefix); at != std::string::npos;
       at = upperText.find(upperPrefix, at + upperPrefix.size())) {
    ++count;
  }
  return count;
}

}  // namespace merivo
