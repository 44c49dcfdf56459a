#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace merivo::wordproc {

// The styles and lists that content made in this layer (an inserted HTML file) uses: the
// file layer chooses their ids when it makes the content, from the package's styles and
// numbering, and adds the definitions the package lacks to the styles and numbering parts
// when it writes the document.
class TAddedDefinitions {
 public:
  // What a style is for: the headings 1 to 6 (paragraph styles), hyperlinks (a character
  // style).
  enum class TStyle : uint8_t { Heading1, Heading2, Heading3, Heading4, Heading5, Heading6, Link };
  // How a level of a list counts: bullets, or 1. 2. 3.
  enum class TLevel : uint8_t { Bullet, Number };
  static constexpr size_t kLevels = 9;

  // A style chosen: its id, and whether the package lacks it.
  struct TStyleUse {
    std::string Id;
    bool Added = false;
  };

  // A list made: its numbering (a new list counts from 1) and the kind of each level.
  struct TList {
    int64_t NumberingId = 0;
    int64_t AbstractId = 0;
    std::array<TLevel, kLevels> Levels{};
  };

  const std::map<TStyle, TStyleUse>& Styles() const { return FStyles; }
  const TStyleUse* Style(TStyle style) const {
    const auto found = FStyles.find(style);
    return found == FStyles.end() ? nullptr : &found->second;
  }
  void SetStyle(TStyle style, TStyleUse use) { FStyles[style] = std::move(use); }

  const std::vector<TList>& Lists() const { return FLists; }
  std::vector<TList>& Lists() { return FLists; }
  // The ids the next list takes (the numbering id and the abstract one), once a list has
  // been made; before, the package's largest ids tell them.
  const std::optional<std::pair<int64_t, int64_t>>& NextListIds() const { return FNextListIds; }
  TList& AddList(int64_t numberingId, int64_t abstractId) {
    FNextListIds = {numberingId + 1, abstractId + 1};
    return FLists.emplace_back(TList{numberingId, abstractId, {}});
  }

 private:
  std::map<TStyle, TStyleUse> FStyles;
  std::vector<TList> FLists;
  std::optional<std::pair<int64_t, int64_t>> FNextListIds;
};

}  // namespace merivo::wordproc
