/*
 * Sorts the closed tags of a text into table markers and field tags and counts both in the story's
 * findings. ReadTags and ReadLinkAddresses feed the same tag list through CountTag, so a tag met
 * again only raises a count. ReadLinkAddresses reads the application's current selection, so the
 * story must be selected before the call.
 */
#include <merivo/data/LinkAddress.h>
#include <merivo/data/PatternTags.h>
#include <merivo/data/ValuePatterns.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/inspect/TextFindings.h>
#include <merivo/tags/TagSpans.h>

namespace merivo {

namespace {

const char* const kTableKeyword = "TABLE:";
// The markers of repeated content, which are listed as repeats.
const char* const kRepeatKeywords[] = {"EACH:", "END:"};

bool StartsWith(const std::string& upperText, const char* upperStart) {
  return upperText.rfind(upperStart, 0) == 0;
}

// The dataset arrives in upper case, so TABLE:Items and table:ITEMS share one finding with a count
// of 2.
void CountMarker(TStoryFindings& story, const std::string& dataset) {
  for (TMarkerFinding& marker : story.Markers) {
    if (marker.Dataset == dataset) {
      ++marker.Count;
      return;
    }
  }
  story.Markers.push_back({dataset, 1});
}

// Counts a tag by its name and pattern; a tag with a keyword keeps it in its name. True
// when it is the first of its name and pattern in the story.
bool CountTag(TStoryFindings& story, const std::string& written) {
  TTagFinding tag{written, "", 1};
  const std::optional<TPatternTag> split = SplitPatternTag(written);
  // ITEMS.PRICE:#,##0.00 is stored as name ITEMS.PRICE with pattern #,##0.00.
  if (split && !IsTagKeyword(split->Name)) {
    tag.Name = split->Name;
    tag.Pattern = split->Pattern;
  }
  const std::string upperName = UpperCase(tag.Name);
  for (TTagFinding& known : story.Tags) {
    // Patterns must match exactly while names ignore letter case; the spelling met first is the
    // one kept.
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
    } else if (StartsWith(upper, kRepeatKeywords[0]) || StartsWith(upper, kRepeatKeywords[1])) {
      // Repeat markers are listed as repeats.
    } else if (CountTag(story, written)) {
      // CountTag has just returned true, so back() is the tag it added; a faulty pattern is thus
      // reported once per story, however often the tag recurs.
      if (const std::string fault = PatternProblem(story.Tags.back().Pattern); !fault.empty())
        problem(fault, text.substr(span.Start, span.End - span.Start));
    }
  }
}

void ReadLinkAddresses(const OleVariant& wordApp, const TWRMarks& marks, TStoryFindings& story) {
  const OleVariant links = wordApp.Get("Selection").Get("Range").Get("Hyperlinks");
  const int64_t count = links.Get("Count").AsInteger();
  // Automation collections count from 1, so the last index is count itself.
  for (int64_t i = 1; i <= count; ++i) {
    if (const std::optional<std::string> name = LinkAddressTag(links.Call("Item", {i}), marks))
      CountTag(story, "link:" + *name);
  }
}

}  // namespace merivo
