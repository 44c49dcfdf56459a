#include "cli/UnfilledTags.h"

#include "merivo/core/Merivo.h"

namespace merivo::cli {

void TUnfilledTags::Handle(TObject* sender, std::string& tagValue) {
  const auto* report = dynamic_cast<const TMerivo*>(sender);
  const std::string tag =
      report ? report->Marks().Prefix + tagValue + report->Marks().Postfix : tagValue;
  FTags.push_back(tag);
  tagValue = FMode == TUnfilled::Keep ? tag : "";
}

}  // namespace merivo::cli
