#include <merivo/blocks/BlockPlan.h>

#include <algorithm>

#include <merivo/blocks/BlockScan.h>
#include <merivo/blocks/ConditionExpression.h>
#include <merivo/core/Problems.h>

namespace merivo {

namespace {

constexpr size_t npos = TBlockSpan::npos;
const size_t kErrorTextLimit = 80;
const size_t kBlockQuoteLimit = 80;

bool IsParagraphEnd(char32_t c) {
  return c == '\r' || c == '\x07';
}

// What a block comes to.
enum class TFate { Skipped, WithoutThen, Faulty, Shown, Hidden };

struct TDecision {
  TFate Fate = TFate::Skipped;
  // The part that goes with the block's markers, [From, To); empty when none does.
  size_t From = 0;
  size_t To = 0;
};

void Remove(std::vector<bool>& removed, size_t from, size_t to) {
  std::fill(removed.begin() + static_cast<std::ptrdiff_t>(from),
            removed.begin() + static_cast<std::ptrdiff_t>(to), true);
}

// The text of a block for a problem: from its "%IF " on, as much as is quoted, without a
// pair cut in two.
std::u32string BlockQuote(std::u32string_view text, size_t from, const TValueMarks& marks) {
  std::u32string quote(text.substr(from, kBlockQuoteRead));
  const std::u32string escape = Utf8Chars(marks.Escape());
  if (quote.size() < text.size() - from && !escape.empty() && !quote.empty() &&
      quote.back() == escape[0])
    quote.pop_back();
  return quote;
}

// Each paragraph that held nothing but what goes and room goes whole.
void RemoveEmptiedParagraphs(std::u32string_view text, const TTextEdges& edges, TBlockPlan& plan) {
  // The paragraphs that went whole whose mark stays, and whether each ends a cell.
  std::vector<std::pair<size_t, bool>> lastOfContainer;
  for (size_t start = 0; start < text.size();) {
    size_t end = start;
    while (end < text.size() && !IsParagraphEnd(text[end]))
      ++end;
    const bool whole = (start > 0 || edges.StartsParagraph) && end < text.size();
    bool touched = false;
    bool emptied = true;
    for (size_t i = start; i < end && emptied; ++i) {
      touched = touched || plan.Removed[i];
      emptied = plan.Removed[i] || plan.Room[i];
    }
    if (whole && touched && emptied) {
      Remove(plan.Removed, start, end);
      // The last mark of a story or of a cell stays: the mark before the paragraph goes.
      const bool lastMark = text[end] == '\x07' || (edges.EndsStory && end + 1 == text.size());
      if (lastMark)
        lastOfContainer.emplace_back(start, text[end] == '\x07');
      else
        plan.Removed[end] = true;
    }
    start = end + 1;
  }
  // The mark before what went goes instead, where it is one of the same container: a cell's
  // paragraphs reach back to the cell's start, the story's over whatever went before.
  auto tableStart = [&](size_t at) {
    return std::binary_search(edges.TableStarts.begin(), edges.TableStarts.end(), at);
  };
  for (const auto& [start, cell] : lastOfContainer) {
    size_t from = start;
    while (from > 0 && plan.Removed[from - 1] &&
           !(cell && (text[from - 1] == '\x07' || tableStart(from))))
      --from;
    if (from > 0 && text[from - 1] == '\r' && !(cell && tableStart(from)))
      plan.Removed[from - 1] = true;
  }
}

}  // namespace

std::u32string ConditionErrorText(const std::vector<TValueMarks::TPiece>& condition,
                                  TValueMarks& marks) {
  // The characters, each with the index of its value (npos for template text).
  std::vector<std::pair<char32_t, size_t>> chars;
  for (size_t i = 0; i < condition.size(); ++i) {
    for (const char32_t c : condition[i].Text)
      chars.emplace_back(c, condition[i].Value ? i : npos);
  }
  size_t first = 0;
  size_t last = chars.size();
  while (first < last && chars[first].first <= 32)
    ++first;
  while (last > first && chars[last - 1].first <= 32)
    --last;
  last = std::min(last, first + kErrorTextLimit);
  std::u32string text = U"CONDITION ERROR-";
  for (size_t i = first; i < last;) {
    if (chars[i].second == npos) {
      text += chars[i++].first;
      continue;
    }
    std::u32string value;
    const size_t piece = chars[i].second;
    for (; i < last && chars[i].second == piece; ++i)
      value += chars[i].first;
    text += marks.Bounded(value);
  }
  return text + U"..";
}

TBlockPlan PlanBlocks(std::u32string_view text, TValueMarks& marks, TTextEdges edges) {
  TBlockPlan plan;
  plan.Removed.assign(text.size(), false);
  plan.Room.assign(text.size(), false);
  for (const TValueMarks::TPiece& piece : marks.Pieces(text)) {
    const bool blank =
        std::all_of(piece.Text.begin(), piece.Text.end(), [](char32_t c) { return c <= 32; });
    for (size_t i = piece.Start; i < piece.End; ++i) {
      const char32_t c = text[i];
      plan.Room[i] = piece.Value
                         ? blank
                         : c == ' ' || c == '\t' || c == '\v' || c == '\n' || IsParagraphEnd(c);
    }
  }

  const std::vector<TBlockSpan> blocks = ScanBlocks(text);
  std::vector<TDecision> decisions(blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    const TBlockSpan& block = blocks[b];
    TDecision& decision = decisions[b];
    if (block.Parent != npos) {
      const TDecision& parent = decisions[block.Parent];
      if (parent.Fate == TFate::Skipped || (block.If >= parent.From && block.If < parent.To))
        continue;
    }
    if (block.Then == npos) {
      decision.Fate = TFate::WithoutThen;
      Remove(plan.Removed, block.If, block.ConditionStart());
      plan.Problems.push_back(
          {kConditionWithoutThen, BlockQuote(text, block.If, marks), kBlockQuoteLimit});
      continue;
    }
    const std::u32string_view written =
        text.substr(block.ConditionStart(), block.Then - block.ConditionStart());
    const std::vector<TValueMarks::TPiece> condition = marks.Pieces(written);
    const TConditionOutcome outcome = EvaluateCondition(condition);
    if (outcome == TConditionOutcome::DoesNotParse || outcome == TConditionOutcome::NoTruth) {
      decision.Fate = TFate::Faulty;
      plan.Replacements.push_back(
          {block.If, block.ThenEnd(), ConditionErrorText(condition, marks)});
      plan.Problems.push_back(
          {outcome == TConditionOutcome::DoesNotParse ? kConditionDoesNotParse : kConditionNoTruth,
           std::u32string(written), 0});
      continue;
    }
    const bool shown = outcome == TConditionOutcome::True;
    decision.Fate = shown ? TFate::Shown : TFate::Hidden;
    Remove(plan.Removed, block.If, block.ThenEnd());
    if (block.Else != npos)
      Remove(plan.Removed, block.Else, block.ElseEnd());
    if (block.EndIf != npos) {
      Remove(plan.Removed, block.EndIf, block.EndIfEnd());
    } else {
      plan.Problems.push_back(
          {kConditionWithoutEndIf, BlockQuote(text, block.If, marks), kBlockQuoteLimit});
    }
    if (shown && block.Else != npos && block.EndIf != npos) {
      decision.From = block.ElseEnd();
      decision.To = block.EndIf;
    } else if (!shown && block.ThenPartEnd() != npos) {
      decision.From = block.ThenEnd();
      decision.To = block.ThenPartEnd();
    }
    Remove(plan.Removed, decision.From, decision.To);
  }
  RemoveEmptiedParagraphs(text, edges, plan);
  return plan;
}

}  // namespace merivo
