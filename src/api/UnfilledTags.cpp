/*
 * Gathers the tags a run left unfilled into one list from two sources: Handle adds those met while
 * the report runs, AfterRun those the finished report lists itself.
 */
#include <merivo/api/UnfilledTags.h>

#include <merivo/core/Merivo.h>
#include <merivo/core/TextProperties.h>

namespace merivo {

void TUnfilledTags::Handle(TObject* sender, std::string& tagValue) {
  const auto* report = dynamic_cast<const TMerivo*>(sender);
  // The tag arrives without its marks, so they are put back here, before clear() empties the
  // caller's string.
  FTags.push_back(report ? report->Marks().Prefix + tagValue + report->Marks().Postfix : tagValue);
  tagValue.clear();
}

void TUnfilledTags::AfterRun(TMerivo& report, TUnfilled mode) {
  if (!report.Steps().Contains(rs70_OnTag))
    return;
  // The run tells what it left: the text of values is never among it.
  if (mode == TUnfilled::Keep)
    FTags.insert(FTags.end(), report.LeftTags().begin(), report.LeftTags().end());
  FTags.insert(FTags.end(), report.LeftPropertyTags().begin(), report.LeftPropertyTags().end());
  if (mode != TUnfilled::Blank)
    return;
  const std::vector<std::string>& blanked = report.PropertiesWithoutLeftTags();
  const std::vector<OleVariant> properties = TextProperties(report.WordDoc());
  // The two lists pair up by position, and a property that already holds its text is not written
  // again.
  for (size_t i = 0; i < properties.size() && i < blanked.size(); ++i) {
    if (properties[i].Get("Value").AsString() != blanked[i])
      properties[i].Put("Value", blanked[i]);
  }
}

}  // namespace merivo
