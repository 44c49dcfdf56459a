#include <map>
#include <vector>

#include <merivo/blocks/BlockScan.h>
#include <merivo/blocks/ConditionExpression.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/inspect/TextFindings.h>
#include <merivo/tags/TagSpans.h>

namespace merivo {

namespace {

const std::string kEnumerator = "%N";

// Whether a condition can come to a truth value for some values: its tags stand for
// values, whatever they hold.
bool CanHold(const std::string& condition, const TWRMarks& marks) {
  std::vector<TValueMarks::TPiece> pieces;
  size_t from = 0;
  auto text = [&](size_t to) {
    if (to > from)
      pieces.push_back({Utf8Chars(condition.substr(from, to - from)), false, 0, 0});
  };
  for (const TTagSpan& span : TagSpans(condition, marks.Prefix, marks.Postfix)) {
    if (!span.Closed())
      break;
    text(span.Start);
    pieces.push_back({Utf8Chars(condition.substr(span.Start, span.End - span.Start)), true, 0, 0});
    from = span.End;
  }
  const bool tags = from > 0;
  text(condition.size());
  const TConditionOutcome outcome = EvaluateCondition(pieces);
  return outcome != TConditionOutcome::DoesNotParse &&
         (tags || outcome != TConditionOutcome::NoTruth);
}

// The blocks as the conditions step pairs them, each listed at its depth.
void ReadConditions(const std::string& text, const TWRMarks& marks, TStoryFindings& story,
                    const TProblemSink& problem) {
  const std::u32string chars = Utf8Chars(text);
  const std::vector<TBlockSpan> blocks = ScanBlocks(chars);
  std::vector<int> depths(blocks.size(), 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TBlockSpan& block = blocks[i];
    if (block.Parent != TBlockSpan::npos)
      depths[i] = depths[block.Parent] + 1;
    const std::string rest = Utf8Text(std::u32string_view(chars).substr(block.If));
    if (block.Then == TBlockSpan::npos) {
      problem(kConditionWithoutThen, rest);
      continue;
    }
    TConditionFinding& condition = story.Conditions.emplace_back();
    condition.Condition = Trim(Utf8Text(std::u32string_view(chars).substr(
        block.ConditionStart(), block.Then - block.ConditionStart())));
    condition.Else = block.Else != TBlockSpan::npos;
    condition.Depth = depths[i];
    if (block.EndIf == TBlockSpan::npos)
      problem(kConditionWithoutEndIf, rest);
    if (!CanHold(condition.Condition, marks))
      problem(kConditionDoesNotParse, condition.Condition);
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

void ReadBlocks(const std::string& text, const TWRMarks& marks, TStoryFindings& story,
                const TProblemSink& problem) {
  ReadConditions(text, marks, story, problem);
  ReadEnumerators(UpperCase(text), story);
}

}  // namespace merivo
