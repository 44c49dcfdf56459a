#pragma once

#include <string>
#include <vector>

#include "cli/RenderOptions.h"
#include "framework/Classes.h"

namespace merivo::cli {

// The OnTag handler: remembers every tag that no step filled and keeps it as written
// (with its marks) or blanks it.
class TUnfilledTags {
 public:
  explicit TUnfilledTags(TUnfilled mode) : FMode(mode) {}
  void Handle(TObject* sender, std::string& tagValue);
  // The tags as written in the template, in the order they were met.
  const std::vector<std::string>& Tags() const { return FTags; }

 private:
  TUnfilled FMode;
  std::vector<std::string> FTags;
};

}  // namespace merivo::cli
