#pragma once

#include <string>
#include <vector>

#include <merivo/api/RenderOptions.h>
#include <merivo/framework/Classes.h>

namespace merivo {

// The tags that no step filled, in the order they were met, as written in the template.
// With --unfilled blank the OnTag handler meets them and blanks them; with --unfilled
// keep no handler touches the document, so what no step filled stays exactly as written
// (a prefix without its postfix too), and the tags are read off the finished stories.
class TUnfilledTags {
 public:
  // The OnTag handler: remembers the tag and blanks it.
  void Handle(TObject* sender, std::string& tagValue);
  // Remembers the tags of the stories, paired as the tag step pairs them: from each
  // prefix to the next postfix, case ignored; a prefix without a postfix ends the story.
  void Collect(const std::vector<std::string>& stories, const std::string& prefix,
               const std::string& postfix);
  const std::vector<std::string>& Tags() const { return FTags; }

 private:
  std::vector<std::string> FTags;
};

}  // namespace merivo
