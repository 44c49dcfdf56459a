#pragma once

#include <string>
#include <vector>

#include <merivo/api/RenderOptions.h>
#include <merivo/core/Merivo.h>
#include <merivo/framework/Classes.h>

namespace merivo {

// The tags that no step filled, in the order they were met, as written in the template.
// With --unfilled blank the OnTag handler meets them and blanks them; with --unfilled
// keep no handler touches the document, so what no step filled stays exactly as written
// (a prefix without its postfix too), and the tags are those the run tells it left (never
// the text of a value). The document's properties, which the handler does not meet, are
// the run's to tell too, and blanked from what it tells.
class TUnfilledTags {
 public:
  // The OnTag handler: remembers the tag and blanks it.
  void Handle(TObject* sender, std::string& tagValue);
  // After a run whose tag step ran: remembers the tags left in the stories (keep) and in
  // the document's properties, which are blanked there (blank).
  void AfterRun(TMerivo& report, TUnfilled mode);
  const std::vector<std::string>& Tags() const { return FTags; }

 private:
  std::vector<std::string> FTags;
};

}  // namespace merivo
