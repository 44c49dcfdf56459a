#include <algorithm>

#include <merivo/blocks/BlockPlan.h>
#include <merivo/blocks/BlockScan.h>
#include <merivo/blocks/BlockText.h>
#include <merivo/core/Merivo.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// A change to the text, in positions of the story.
struct TChange {
  enum class TKind { Delete, DeleteRow, Replace };
  TKind Kind = TKind::Delete;
  int64_t Start = 0;
  int64_t End = 0;
  std::string Text;
};

int64_t StoryEnd(const OleVariant& selection) {
  selection.Call("WholeStory");
  return SelectionEnd(selection);
}

// The first c in [from, to) of the text; to when there is none.
size_t FindIn(const std::u32string& text, char32_t c, size_t from, size_t to) {
  to = std::min(to, text.size());
  if (from >= to)
    return to;
  return static_cast<size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(from),
                                       text.begin() + static_cast<std::ptrdiff_t>(to), c) -
                             text.begin());
}

bool AnyRemoved(const std::vector<bool>& removed, size_t from, size_t to) {
  return std::any_of(removed.begin() + static_cast<std::ptrdiff_t>(from),
                     removed.begin() + static_cast<std::ptrdiff_t>(to), [](bool r) { return r; });
}

// The table rows, and the tables, that hold nothing but what goes and room: each run of
// such characters that reaches over a cell mark is looked at row by row. The rows are
// taken out of what goes, which is left to go outside them.
std::vector<TChange> EmptiedRows(const OleVariant& selection, const TBlockText& text,
                                 TBlockPlan& plan) {
  std::vector<TChange> rows;
  const std::u32string& chars = text.Chars();
  if (chars.find(U'\x07') == std::u32string::npos)
    return rows;
  // The part of the text a span of the story covers; none when it lies in a stretch
  // passed over.
  auto indexes = [&](int64_t from, int64_t to) {
    const size_t last = text.IndexOf(to - 1);
    return std::pair{text.IndexOf(from), last == std::u32string::npos ? last : last + 1};
  };
  auto take = [&](TChange::TKind kind, size_t from, size_t to) {
    rows.push_back({kind, text.Position(from), text.PositionAfter(to - 1), ""});
    std::fill(plan.Removed.begin() + static_cast<std::ptrdiff_t>(from),
              plan.Removed.begin() + static_cast<std::ptrdiff_t>(to), false);
  };
  const size_t size = chars.size();
  for (size_t groupStart = 0; groupStart < size;) {
    if (!plan.Removed[groupStart] && !plan.Room[groupStart]) {
      ++groupStart;
      continue;
    }
    size_t groupEnd = groupStart;
    while (groupEnd < size && (plan.Removed[groupEnd] || plan.Room[groupEnd]))
      ++groupEnd;
    if (!AnyRemoved(plan.Removed, groupStart, groupEnd)) {
      groupStart = groupEnd;
      continue;
    }
    for (size_t at = FindIn(chars, U'\x07', groupStart, groupEnd); at < groupEnd;
         at = FindIn(chars, U'\x07', at, groupEnd)) {
      const int64_t position = text.Position(at);
      SelectSpan(selection, position, position);
      const OleVariant table = selection.Get("Tables").Call("Item", {1});
      const int64_t number = selection.Call("Information", {wdStartOfRangeRowNumber}).AsInteger();
      table.Call("Select");
      auto [tableStart, tableEnd] = indexes(SelectionStart(selection), SelectionEnd(selection));
      const bool known = tableStart != std::u32string::npos && tableEnd != std::u32string::npos;
      if (known && tableStart >= groupStart && tableEnd <= groupEnd) {
        if (AnyRemoved(plan.Removed, tableStart, tableEnd))
          take(TChange::TKind::Delete, tableStart, tableEnd);
        at = tableEnd;
        continue;
      }
      table.Get("Rows").Call("Item", {number}).Call("Select");
      auto [rowStart, rowEnd] = indexes(SelectionStart(selection), SelectionEnd(selection));
      if (rowStart != std::u32string::npos && rowEnd != std::u32string::npos &&
          rowStart >= groupStart && rowEnd <= groupEnd &&
          AnyRemoved(plan.Removed, rowStart, rowEnd)) {
        take(TChange::TKind::DeleteRow, rowStart, rowEnd);
      }
      at = rowEnd != std::u32string::npos && rowEnd > at ? rowEnd : at + 1;
    }
    groupStart = groupEnd;
  }
  return rows;
}

// Where the tables of the part begin in its text.
std::vector<size_t> TableStarts(const OleVariant& selection, const TBlockText& text) {
  std::vector<size_t> starts;
  if (text.Chars().find(U'\x07') == std::u32string::npos)
    return starts;
  SelectSpan(selection, text.Position(0), text.PositionAfter(text.Chars().size() - 1));
  const OleVariant tables = selection.Get("Tables");
  const int64_t count = tables.Get("Count").AsInteger();
  for (int64_t i = 1; i <= count; ++i) {
    tables.Call("Item", {i}).Call("Select");
    const size_t at = text.IndexOf(SelectionStart(selection));
    if (at != std::u32string::npos && at < text.Chars().size())
      starts.push_back(at);
  }
  std::sort(starts.begin(), starts.end());
  return starts;
}

// The stretches passed over that must be read: those in a condition, and those a
// problem of a block quotes.
std::vector<size_t> NeededBeforePlanning(const std::u32string& chars) {
  std::vector<size_t> needed;
  auto within = [&](size_t from, size_t to) {
    const size_t end = std::min(to, chars.size());
    for (size_t at = FindIn(chars, TBlockText::kPassedOver, from, end); at < end;
         at = FindIn(chars, TBlockText::kPassedOver, at + 1, end))
      needed.push_back(at);
  };
  for (const TBlockSpan& block : ScanBlocks(chars)) {
    if (block.Then != TBlockSpan::npos)
      within(block.ConditionStart(), block.Then);
    if (block.Then == TBlockSpan::npos || block.EndIf == TBlockSpan::npos)
      within(block.If, block.If + kBlockQuoteRead);
  }
  return needed;
}

// The stretches passed over that go and reach into a table, whose rows must be known.
std::vector<size_t> NeededForRows(const OleVariant& selection, const TBlockText& text,
                                  const TBlockPlan& plan) {
  std::vector<size_t> needed;
  const std::u32string& chars = text.Chars();
  for (size_t at = chars.find(TBlockText::kPassedOver); at != std::u32string::npos;
       at = chars.find(TBlockText::kPassedOver, at + 1)) {
    if (!plan.Removed[at])
      continue;
    SelectSpan(selection, text.Position(at), text.PositionAfter(at));
    if (selection.Get("Tables").Get("Count").AsInteger() > 0)
      needed.push_back(at);
  }
  return needed;
}

// What the plan changes in the story: the rows and tables that go, what else goes, run by
// run, and the conditions' error texts.
std::vector<TChange> Changes(const OleVariant& selection, const TBlockText& text,
                             TBlockPlan& plan) {
  std::vector<TChange> changes = EmptiedRows(selection, text, plan);
  const size_t size = text.Chars().size();
  for (size_t i = 0; i < size;) {
    if (!plan.Removed[i]) {
      ++i;
      continue;
    }
    const size_t from = i;
    while (i < size && plan.Removed[i])
      ++i;
    changes.push_back({TChange::TKind::Delete, text.Position(from), text.PositionAfter(i - 1), ""});
  }
  for (const TBlockPlan::TReplacement& replacement : plan.Replacements) {
    changes.push_back({TChange::TKind::Replace, text.Position(replacement.Start),
                       text.PositionAfter(replacement.End - 1), Utf8Text(replacement.Text)});
  }
  return changes;
}

// Makes the changes from the end back, so that each leaves the places of those before it.
void Apply(const OleVariant& selection, std::vector<TChange> changes) {
  std::sort(changes.begin(), changes.end(),
            [](const TChange& a, const TChange& b) { return a.Start > b.Start; });
  for (const TChange& change : changes) {
    switch (change.Kind) {
      case TChange::TKind::Delete:
        SelectSpan(selection, change.Start, change.End);
        DeleteSelection(selection);
        break;
      case TChange::TKind::DeleteRow: {
        SelectSpan(selection, change.Start, change.Start);
        const int64_t number = selection.Call("Information", {wdStartOfRangeRowNumber}).AsInteger();
        selection.Get("Tables").Call("Item", {1}).Get("Rows").Call("Item", {number}).Call("Select");
        selection.Get("Cells").Call("Delete", {wdDeleteCellsEntireRow});
        break;
      }
      case TChange::TKind::Replace:
        SelectSpan(selection, change.Start, change.End);
        selection.Put("Text", change.Text);
        break;
    }
  }
}

}  // namespace

void TMerivo::ParseConditions() {
  ForEachStory([&](const TReportStory&) { ParseSelectionConditions(); });
}

void TMerivo::ParseSelectionConditions() {
  const OleVariant selection = FWordApp.Get("Selection");
  const int64_t start = SelectionStart(selection);
  ParseConditionsIn(start, StoryEnd(selection));
}

int64_t TMerivo::ParseConditionsIn(int64_t start, int64_t end) {
  const OleVariant selection = FWordApp.Get("Selection");
  TTextEdges edges;
  if (start > 0) {
    SelectSpan(selection, start - 1, start);
    const std::string before = selection.Get("Text").AsString();
    edges.StartsParagraph = before == "\r" || before == "\a";
  }
  int64_t storyEnd = StoryEnd(selection);
  // The blocks that stand close together are worked out at a time, the search for more
  // going on after them.
  for (int64_t from = start;;) {
    TBlockText text(FWordApp, start, from, end);
    if (!text.Found())
      break;
    edges.EndsStory = end >= storyEnd;
    WorkOut(text, edges);
    const int64_t grown = StoryEnd(selection) - storyEnd;
    storyEnd += grown;
    end += grown;
    from = text.ReadTo() + grown;
  }
  SelectSpan(selection, end, end);
  return end;
}

void TMerivo::WorkOut(TBlockText& text, TTextEdges edges) {
  const OleVariant selection = FWordApp.Get("Selection");
  const std::vector<size_t> needed = NeededBeforePlanning(text.Chars());
  if (!needed.empty())
    text.Read(needed);
  edges.TableStarts = TableStarts(selection, text);
  TBlockPlan plan = PlanBlocks(text.Chars(), FValueMarks, edges);
  const std::vector<size_t> rowsNeeded = NeededForRows(selection, text, plan);
  if (!rowsNeeded.empty()) {
    text.Read(rowsNeeded);
    edges.TableStarts = TableStarts(selection, text);
    plan = PlanBlocks(text.Chars(), FValueMarks, edges);
  }
  for (const TBlockPlan::TProblem& problem : plan.Problems) {
    ReportProblem(problem.Kind, Utf8Text(problem.Text),
                  problem.QuoteLimit ? problem.QuoteLimit : kProblemQuoteLimit);
  }
  Apply(selection, Changes(selection, text, plan));
}

}  // namespace merivo
