#include <algorithm>

#include "framework/SysUtils.h"
#include "merivo/blocks/BlockPlan.h"
#include "merivo/core/Merivo.h"
#include "merivo/core/WordConst.h"

namespace merivo {

namespace {

const char* const kIf = "%IF ";

// A change to the text, in positions of the story.
struct TChange {
  enum class TKind { Delete, DeleteRow, Replace };
  TKind Kind = TKind::Delete;
  int64_t Start = 0;
  int64_t End = 0;
  std::string Text;
};

void SelectSpan(const OleVariant& selection, int64_t start, int64_t end) {
  selection.Put("Start", start);
  selection.Put("End", end);
}

int64_t StartOf(const OleVariant& selection) {
  return selection.Get("Start").AsInteger();
}

int64_t EndOf(const OleVariant& selection) {
  return selection.Get("End").AsInteger();
}

int64_t StoryEnd(const OleVariant& selection) {
  selection.Call("WholeStory");
  return EndOf(selection);
}

bool AnyRemoved(const std::vector<bool>& removed, size_t from, size_t to) {
  return std::any_of(removed.begin() + static_cast<std::ptrdiff_t>(from),
                     removed.begin() + static_cast<std::ptrdiff_t>(to), [](bool r) { return r; });
}

// The table rows, and the tables, that hold nothing but what goes and room: each run of
// such characters that reaches over a cell mark is looked at row by row.
std::vector<TChange> EmptiedRows(const OleVariant& selection, int64_t start,
                                 std::u32string_view text, const TBlockPlan& plan) {
  std::vector<TChange> rows;
  if (text.find(U'\x07') == std::u32string_view::npos)
    return rows;
  const size_t size = text.size();
  for (size_t groupStart = 0; groupStart < size;) {
    if (!plan.Removed[groupStart] && !plan.Room[groupStart]) {
      ++groupStart;
      continue;
    }
    size_t groupEnd = groupStart;
    while (groupEnd < size && (plan.Removed[groupEnd] || plan.Room[groupEnd]))
      ++groupEnd;
    if (AnyRemoved(plan.Removed, groupStart, groupEnd)) {
      for (size_t at = text.find(U'\x07', groupStart); at < groupEnd; at = text.find(U'\x07', at)) {
        SelectSpan(selection, start + static_cast<int64_t>(at), start + static_cast<int64_t>(at));
        const OleVariant table = selection.Get("Tables").Call("Item", {1});
        table.Call("Select");
        const int64_t tableStart = StartOf(selection) - start;
        const int64_t tableEnd = EndOf(selection) - start;
        if (tableStart >= static_cast<int64_t>(groupStart) &&
            tableEnd <= static_cast<int64_t>(groupEnd)) {
          if (AnyRemoved(plan.Removed, static_cast<size_t>(tableStart),
                         static_cast<size_t>(tableEnd))) {
            rows.push_back({TChange::TKind::Delete, start + tableStart, start + tableEnd, ""});
          }
          at = static_cast<size_t>(tableEnd);
          continue;
        }
        SelectSpan(selection, start + static_cast<int64_t>(at), start + static_cast<int64_t>(at));
        const int64_t number = selection.Call("Information", {wdStartOfRangeRowNumber}).AsInteger();
        table.Get("Rows").Call("Item", {number}).Call("Select");
        const int64_t rowStart = StartOf(selection) - start;
        const int64_t rowEnd = EndOf(selection) - start;
        if (rowStart >= static_cast<int64_t>(groupStart) &&
            rowEnd <= static_cast<int64_t>(groupEnd) &&
            AnyRemoved(plan.Removed, static_cast<size_t>(rowStart), static_cast<size_t>(rowEnd))) {
          rows.push_back({TChange::TKind::DeleteRow, start + rowStart, start + rowEnd, ""});
        }
        at = std::max(at + 1, static_cast<size_t>(std::max<int64_t>(rowEnd, 0)));
      }
    }
    groupStart = groupEnd;
  }
  return rows;
}

}  // namespace

void TMerivo::ParseConditions() {
  ForEachStory([&](const TReportStory&) { ParseSelectionConditions(); });
}

void TMerivo::ParseSelectionConditions() {
  const OleVariant selection = FWordApp.Get("Selection");
  const int64_t start = StartOf(selection);
  ParseConditionsIn(start, StoryEnd(selection));
}

int64_t TMerivo::ParseConditionsIn(int64_t start, int64_t end) {
  const OleVariant selection = FWordApp.Get("Selection");
  SelectSpan(selection, start, end);
  if (end <= start || !FindCurSelection(kIf)) {
    SelectSpan(selection, end, end);
    return end;
  }
  SelectSpan(selection, start, end);
  const std::u32string text = Utf8Chars(selection.Get("Text").AsString());
  const int64_t storyEnd = StoryEnd(selection);
  TTextEdges edges;
  edges.EndsStory = end >= storyEnd;
  if (start > 0) {
    SelectSpan(selection, start - 1, start);
    const std::string before = selection.Get("Text").AsString();
    edges.StartsParagraph = before == "\r" || before == "\a";
  }

  TBlockPlan plan = PlanBlocks(text, FValueMarks, edges);
  for (const TBlockPlan::TProblem& problem : plan.Problems) {
    ReportProblem(problem.Kind, Utf8Text(problem.Text),
                  problem.QuoteLimit ? problem.QuoteLimit : kProblemQuoteLimit);
  }

  std::vector<TChange> changes = EmptiedRows(selection, start, text, plan);
  // What goes outside those rows, run by run.
  for (const TChange& row : changes) {
    std::fill(plan.Removed.begin() + (row.Start - start), plan.Removed.begin() + (row.End - start),
              false);
  }
  for (size_t i = 0; i < text.size();) {
    if (!plan.Removed[i]) {
      ++i;
      continue;
    }
    const size_t from = i;
    while (i < text.size() && plan.Removed[i])
      ++i;
    changes.push_back({TChange::TKind::Delete, start + static_cast<int64_t>(from),
                       start + static_cast<int64_t>(i), ""});
  }
  for (const TBlockPlan::TReplacement& replacement : plan.Replacements) {
    changes.push_back({TChange::TKind::Replace, start + static_cast<int64_t>(replacement.Start),
                       start + static_cast<int64_t>(replacement.End), Utf8Text(replacement.Text)});
  }

  // From the end back, so that each change leaves the places of those before it.
  std::sort(changes.begin(), changes.end(),
            [](const TChange& a, const TChange& b) { return a.Start > b.Start; });
  for (const TChange& change : changes) {
    switch (change.Kind) {
      case TChange::TKind::Delete:
        SelectSpan(selection, change.Start, change.End);
        selection.Call("Delete", {wdCharacter, 1});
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
  const int64_t newEnd = end + (StoryEnd(selection) - storyEnd);
  SelectSpan(selection, newEnd, newEnd);
  return newEnd;
}

}  // namespace merivo
