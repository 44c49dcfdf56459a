#include <merivo/tags/TagSpans.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// The paragraph, cell, row and line ends of a story's text.
const char* const kLineEnds = "\r\n\a\v";

}  // namespace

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
    const size_t postfixAt = upper.find(upperPostfix, span.NameStart);
    if (postfixAt == std::string::npos)
      break;
    if (upper.find_first_of(kLineEnds, span.NameStart) < postfixAt) {
      start = upper.find(upperPrefix, span.NameStart);
      continue;
    }
    span.NameEnd = postfixAt;
    span.End = postfixAt + upperPostfix.size();
    start = upper.find(upperPrefix, span.End);
  }
  return spans;
}

std::string LineFrom(const std::string& text, const TTagSpan& span) {
  const size_t end = text.find_first_of(kLineEnds, span.NameStart);
  return text.substr(span.Start, end == std::string::npos ? std::string::npos : end - span.Start);
}

}  // namespace merivo
