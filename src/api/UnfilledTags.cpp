#include <merivo/api/UnfilledTags.h>

#include <merivo/core/Merivo.h>
#include <merivo/tags/TagSpans.h>

namespace merivo {

void TUnfilledTags::Handle(TObject* sender, std::string& tagValue) {
  const auto* report = dynamic_cast<const TMerivo*>(sender);
  FTags.push_back(report ? report->Marks().Prefix + tagValue + report->Marks().Postfix : tagValue);
  tagValue.clear();
}

void TUnfilledTags::Collect(const std::vector<std::string>& stories, const std::string& prefix,
                            const std::string& postfix) {
  for (const std::string& story : stories) {
    for (const TTagSpan& span : TagSpans(story, prefix, postfix)) {
      if (span.Closed())
        FTags.push_back(story.substr(span.Start, span.End - span.Start));
    }
  }
}

}  // namespace merivo
