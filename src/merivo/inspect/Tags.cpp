#include "framework/SysUtils.h"
#include "merivo/data/ValuePatterns.h"
#include "merivo/inspect/TextFindings.h"
#include "merivo/tags/TagSpans.h"

namespace merivo {

namespace {

const char* const kTableKeyword = "TABLE:";
const char* const kPatternlessKeywords[] = {"TABLE:", "IMAGE:"};

bool StartsWith(const std::string& upperText, const char* upperStart) {
  return upperText.rfind(upperStart, 0) == 0;
}

void CountMarker(TStoryFindings& story, const std::string& dataset) {
  for (TMarkerFinding& marker : story.Markers) {
    if (marker.Dataset == dataset) {
      ++marker.Count;
      return;
    }
  }
  story.Markers.push_back({dataset, 1});
}

// Counts the tag; true when it is the first of its name and pattern in the story.
bool CountTag(TStoryFindings& story, const std::string& written) {
  TTagFinding tag{written, "", 1};
  const std::string upper = UpperCase(written);
  bool keyword = false;
  for (const char* start : kPatternlessKeywords)
    keyword = keyword || StartsWith(upper, start);
  const size_t colon = written.find(':');
  if (!keyword && colon != std::string::npos) {
    tag.Name = written.substr(0, colon);
    tag.Pattern = written.substr(colon + 1);
  }
  const std::string upperName = UpperCase(tag.Name);
  for (TTagFinding& known : story.Tags) {
    if (known.Pattern == tag.Pattern && UpperCase(known.Name) == upperName) {
      ++known.Count;
      return false;
    }
  }
  story.Tags.push_back(tag);
  return true;
}

}  // namespace

void ReadTags(const std::string& text, const TWRMarks& marks, TStoryFindings& story,
              const TProblemSink& problem) {
  for (const TTagSpan& span : TagSpans(text, marks.Prefix, marks.Postfix)) {
    if (!span.Closed()) {
      problem(kPrefixWithoutPostfix, LineFrom(text, span));
      continue;
    }
    const std::string written = text.substr(span.NameStart, span.NameEnd - span.NameStart);
    const std::string upper = UpperCase(written);
    if (StartsWith(upper, kTableKeyword)) {
      CountMarker(story, upper.substr(std::char_traits<char>::length(kTableKeyword)));
    } else if (CountTag(story, written) && !story.Tags.back().Pattern.empty() &&
               !IsReadablePattern(story.Tags.back().Pattern)) {
      problem(kPatternNotReadable, text.substr(span.Start, span.End - span.Start));
    }
  }
}

}  // namespace merivo
