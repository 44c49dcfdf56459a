#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace merivo::wordproc {

// The styles and lists that content made in this layer uses (an inserted HTML file, a
// list started anew): the file layer chooses the styles' ids when it makes the content,
// from the package's styles, the lists take the ids after those of the package's
// numbering, and the file layer adds the definitions the package lacks to the styles and
// numbering parts when it writes the document.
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
  // A list started anew: a new list instance (w:num) of the numbering of the list From,
  // counting from 1 again on every level.
  struct TRestart {
    int64_t NumberingId = 0;
    int64_t From = 0;
  };
  const std::vector<TRestart>& Restarts() const { return FRestarts; }

  // The largest numbering and abstract numbering ids of the package's numbering part, as
  // read; the lists made and restarted take the ids after them.
  void SetPackageListIds(int64_t numberingId, int64_t abstractId) {
    FNextNumberingId = numberingId + 1;
    FNextAbstractId = abstractId + 1;
  }
  TList& AddList() { return FLists.emplace_back(TList{FNextNumberingId++, FNextAbstractId++, {}}); }
  const TRestart& AddRestart(int64_t from) {
    return FRestarts.emplace_back(TRestart{FNextNumberingId++, from});
  }

 private:
  std::map<TStyle, TStyleUse> FStyles;
  std::vector<TList> FLists;
  std::vector<TRestart> FRestarts;
  int64_t FNextNumberingId = 1;
  int64_t FNextAbstractId = 0;
};

}  // namespace merivo::wordproc
