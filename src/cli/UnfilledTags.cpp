#include "cli/UnfilledTags.h"

#include "framework/SysUtils.h"
#include "merivo/core/Merivo.h"

namespace merivo::cli {

void TUnfilledTags::Handle(TObject* sender, std::string& tagValue) {
  const auto* report = dynamic_cast<const TMerivo*>(sender);
  FTags.push_back(report ? report->Marks().Prefix + tagValue + report->Marks().Postfix : tagValue);
  tagValue.clear();
}

void TUnfilledTags::Collect(const std::vector<std::string>& stories, const std::string& prefix,
                            const std::string& postfix) {
  if (prefix.empty() || postfix.empty())
    return;
  const std::string upperPrefix = UpperCase(prefix);
  const std::string upperPostfix = UpperCase(postfix);
  for (const std::string& story : stories) {
    const std::string upper = UpperCase(story);
    for (size_t start = upper.find(upperPrefix); start != std::string::npos;) {
      const size_t end = upper.find(upperPostfix, start + upperPrefix.size());
      if (end == std::string::npos)
        break;
      FTags.push_back(story.substr(start, end + upperPostfix.size() - start));
      start = upper.find(upperPrefix, end + upperPostfix.size());
    }
  }
}

}  // namespace merivo::cli
