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
  // The first line end at or after where the search is, looked for again only once the
  // search has passed it, so that many tags on one line cost one pass over it.
  size_t lineEnd = 0;
  for (size_t start = upper.find(upperPrefix); start != std::string::npos;) {
    TTagSpan& span = spans.emplace_back();
    span.Start = start;
    span.NameStart = start + upperPrefix.size();
    const size_t postfixAt = upper.find(upperPostfix, span.NameStart);
    if (postfixAt == std::string::npos)
      break;
    if (lineEnd != std::string::npos && lineEnd < span.NameStart)
      lineEnd = upper.find_first_of(kLineEnds, span.NameStart);
    if (lineEnd < postfixAt) {
      start = upper.find(upperPrefix, span.NameStart);
      continue;
    }
    span.NameEnd = postfixAt;
    span.End = postfixAt + upperPostfix.size();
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

std::string LineFrom(const std::string& text, const TTagSpan& span) {
  const size_t end = text.find_first_of(kLineEnds, span.NameStart);
  return text.substr(span.Start, end == std::string::npos ? std::string::npos : end - span.Start);
}

}  // namespace merivo
