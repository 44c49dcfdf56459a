#include <merivo/api/UnfilledTags.h>

#include <merivo/api/DocumentStats.h>
#include <merivo/core/Merivo.h>
#include <merivo/core/TextProperties.h>
#include <merivo/tags/TagSpans.h>

namespace merivo {

void TUnfilledTags::Handle(TObject* sender, std::string& tagValue) {
  const auto* report = dynamic_cast<const TMerivo*>(sender);
  FTags.push_back(report ? report->Marks().Prefix + tagValue + report->Marks().Postfix : tagValue);
  tagValue.clear();
}

void TUnfilledTags::AfterRun(TMerivo& report, TUnfilled mode) {
  if (!report.Steps().Contains(rs70_OnTag))
    return;
  if (mode == TUnfilled::Keep) {
    for (const std::string& story : StoryTexts(report.WordApp(), report.WordDoc()))
      Collect(story, report.Marks());
  }
  for (const OleVariant& property : TextProperties(report.WordDoc())) {
    const std::string value = property.Get("Value").AsString();
    const std::string rest = Collect(value, report.Marks());
    if (mode == TUnfilled::Blank && rest != value)
      property.Put("Value", rest);
  }
}

std::string TUnfilledTags::Collect(const std::string& text, const TWRMarks& marks) {
  std::string rest;
  size_t done = 0;
  for (const TTagSpan& span : TagSpans(text, marks.Prefix, marks.Postfix)) {
    if (!span.Closed())
      continue;
    FTags.push_back(text.substr(span.Start, span.End - span.Start));
    rest += text.substr(done, span.Start - done);
    done = span.End;
  }
  return rest + text.substr(done);
}

}  // namespace merivo
