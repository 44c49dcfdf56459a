#include <algorithm>

#include <merivo/core/Merivo.h>
#include <merivo/data/PatternTags.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/tags/TagSpans.h>

namespace merivo {

namespace {

const std::string kTableKeyword = "TABLE:";

}  // namespace

void TMerivo::ReportUnboundDatasets() {
  std::vector<std::string> known;
  for (int i = 0; i < FDataSetList->Count(); ++i) {
    const TWRDSItem* item = FDataSetList->GetDsItem(i);
    if (item->Dataset)
      known.push_back(item->DSName());
  }
  for (size_t i = 0; i < FPool.Count(); ++i)
    known.push_back(FPool.Entry(i).Name);
  // A marker names its dataset whole; a field tag names it before a full stop, and the
  // name may hold full stops of its own.
  auto isKnown = [&](const std::string& upperName, bool marker) {
    return std::any_of(known.begin(), known.end(), [&](const std::string& name) {
      return marker ? upperName == name : upperName.rfind(name + ".", 0) == 0;
    });
  };

  FLeftTags.clear();
  FLeftPrefixes = 0;
  ForEachStory([&](const TReportStory& story) {
    // A story is read only when it still holds a tag.
    if (FMarks->Prefix.empty() || !FindCurSelection(FMarks->Prefix))
      return;
    story.Select();
    const std::string text = FWordApp.Get("Selection").Get("Text").AsString();
    const std::vector<TTagSpan> spans = TagSpans(text, FMarks->Prefix, FMarks->Postfix);
    NoteTagsLeftIn(text, spans);
    for (const TTagSpan& span : spans) {
      if (!span.Closed())
        continue;
      // What holds a value's text is no tag.
      if (FValueMarks.HoldsValue(std::string_view(text).substr(span.Start, span.End - span.Start)))
        continue;
      std::string name = UpperCase(text.substr(span.NameStart, span.NameEnd - span.NameStart));
      const bool marker = name.rfind(kTableKeyword, 0) == 0;
      // A tag with a keyword (a picture, a link) names a value or a field after it; a
      // pattern follows the name after a colon.
      const std::optional<TPatternTag> split = SplitPatternTag(name);
      if (!marker && split && IsTagKeyword(split->Name))
        name = split->Pattern;
      else if (!marker)
        name = name.substr(0, name.find(':'));
      const bool unbound = marker ? !isKnown(name.substr(kTableKeyword.size()), true)
                                  : name.find('.') != std::string::npos && !isKnown(name, false);
      if (unbound)
        ReportProblem(kDatasetNotBound, text.substr(span.Start, span.End - span.Start));
    }
  });
}

}  // namespace merivo
