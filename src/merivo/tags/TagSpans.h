#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace merivo {

// Where one tag of a text lies, in bytes: the prefix at Start, the name from NameStart to
// NameEnd, the end of the postfix at End. A prefix that opens no tag has NameEnd and End
// at std::string::npos.
struct TTagSpan {
  size_t Start = 0;
  size_t NameStart = 0;
  size_t NameEnd = std::string::npos;
  size_t End = std::string::npos;

  bool Closed() const { return End != std::string::npos; }
};

// The tags of a text as the fill steps pair them: from each prefix to the next postfix,
// letter case ignored, the next tag searched after the postfix. A tag stands on one line:
// a prefix whose next postfix lies beyond a paragraph, cell or line end opens no tag, and
// the next tag is searched right after that prefix; a prefix without any postfix after it
// is the last span. None when a mark is empty.
std::vector<TTagSpan> TagSpans(const std::string& text, const std::string& prefix,
                               const std::string& postfix);

// The number of times the prefix occurs in the text, letter case ignored, not overlapping;
// 0 for an empty prefix.
int PrefixCount(const std::string& text, const std::string& prefix);

// The text from a span's prefix to the end of its line: what a problem quotes of a prefix
// that opens no tag.
std::string LineFrom(const std::string& text, const TTagSpan& span);

}  // namespace merivo
