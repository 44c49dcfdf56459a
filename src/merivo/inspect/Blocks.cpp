#include <algorithm>
#include <map>
#include <vector>

#include <merivo/framework/SysUtils.h>
#include <merivo/inspect/TextFindings.h>

namespace merivo {

namespace {

const std::string kIf = "%IF ";
const std::string kThen = "%THEN";
const std::string kElse = "%ELSE";
const std::string kEndIf = "%ENDIF";
const std::string kEnumerator = "%N";

// The places of one marker in a text, each taken at most once, as the conditions step
// pairs each marker with the next one of its kind that is still there.
class TMarkers {
 public:
  TMarkers(const std::string& upper, const std::string& marker) : FLength(marker.size()) {
    for (size_t at = upper.find(marker); at != std::string::npos;
         at = upper.find(marker, at + marker.size())) {
      FPlaces.push_back(at);
    }
    FTaken.assign(FPlaces.size(), false);
  }

  // The first place at or after from not taken yet; npos when there is none.
  size_t Next(size_t from) const {
    for (size_t i = 0; i < FPlaces.size(); ++i) {
      if (!FTaken[i] && FPlaces[i] >= from)
        return FPlaces[i];
    }
    return std::string::npos;
  }
  // Takes the place found by Next and returns where the marker ends.
  size_t Take(size_t place) {
    const auto it = std::find(FPlaces.begin(), FPlaces.end(), place);
    FTaken[static_cast<size_t>(it - FPlaces.begin())] = true;
    return place + FLength;
  }
  const std::vector<size_t>& Places() const { return FPlaces; }

 private:
  size_t FLength;
  std::vector<size_t> FPlaces;
  std::vector<bool> FTaken;
};

void ReadConditions(const std::string& text, const std::string& upper, TStoryFindings& story,
                    const TProblemSink& problem) {
  const TMarkers ifs(upper, kIf);
  TMarkers thens(upper, kThen);
  TMarkers elses(upper, kElse);
  TMarkers endIfs(upper, kEndIf);
  for (const size_t start : ifs.Places()) {
    const size_t conditionStart = start + kIf.size();
    const size_t then = thens.Next(conditionStart);
    if (then == std::string::npos) {
      problem(kConditionWithoutThen, text.substr(start));
      continue;
    }
    const size_t thenEnd = thens.Take(then);
    TConditionFinding& condition = story.Conditions.emplace_back();
    condition.Condition = Trim(text.substr(conditionStart, then - conditionStart));
    // Without an %ELSE before the %ENDIF the else-part is empty.
    size_t partEnd = thenEnd;
    const size_t otherwise = elses.Next(thenEnd);
    const size_t endIf = endIfs.Next(thenEnd);
    if (otherwise != std::string::npos && otherwise < endIf) {
      partEnd = elses.Take(otherwise);
      condition.Else = true;
    }
    const size_t end = endIfs.Next(partEnd);
    if (end == std::string::npos)
      problem(kConditionWithoutEndIf, text.substr(start));
    else
      endIfs.Take(end);
  }
}

// The group of each marker as the enumerator step meets it: the step numbers group 1 first,
// whose search also finds %N10 to %N19, then group 2 and so on, so the first digit counts.
void ReadEnumerators(const std::string& upper, TStoryFindings& story) {
  std::map<int, int> counts;
  for (size_t at = upper.find(kEnumerator); at != std::string::npos;
       at = upper.find(kEnumerator, at + kEnumerator.size())) {
    const size_t digit = at + kEnumerator.size();
    if (digit < upper.size() && upper[digit] >= '1' && upper[digit] <= '9')
      ++counts[upper[digit] - '0'];
  }
  for (const auto& [group, count] : counts)
    story.Enumerators.push_back({group, count});
}

}  // namespace

void ReadBlocks(const std::string& text, TStoryFindings& story, const TProblemSink& problem) {
  const std::string upper = UpperCase(text);
  ReadConditions(text, upper, story, problem);
  ReadEnumerators(upper, story);
}

}  // namespace merivo
