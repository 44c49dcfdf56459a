/*
 * Appends tags to FTags in order of arrival, duplicates included.
 */
#include "cli/UnfilledTags.h"

#include "merivo/core/Merivo.h"

namespace merivo::cli {

void TUnfilledTags::Handle(TObject* sender, std::string& tagValue) {
  const auto* report = dynamic_cast<const TMerivo*>(sender);
  // With the marks <# and >, NAME is recorded as <#NAME>; a sender that is no TMerivo leaves it
  // bare.
  FTags.push_back(report ? report->Marks().Prefix + tagValue + report->Marks().Postfix : tagValue);
  tagValue.clear();
}

void TUnfilledTags::Keep(const std::vector<std::string>& tags) {
  FTags.insert(FTags.end(), tags.begin(), tags.end());
}

}  // namespace merivo::cli
