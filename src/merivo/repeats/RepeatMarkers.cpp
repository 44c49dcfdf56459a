/*
 * Walks the selected text through Word's selection, once for the each markers and once for the end
 * markers, and records every accepted marker with its paragraph and, in a table, its cell, row and
 * table. The two runs are then merged by position and matched on a stack, which yields a tree of
 * pairs and a list of faults. Pairing and the choice of kind work on the recorded positions alone,
 * without going back to the document. Reading moves the selection but edits no text, so the
 * positions of one scan agree with each other.
 */
#include <merivo/repeats/RepeatMarkers.h>

#include <algorithm>

#include <merivo/core/Merivo.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

const char* const kKeywords[] = {"each:", "end:"};

// The text without blanks, control characters and the marks of paragraphs, cells and rows.
std::string Bare(const std::string& text) {
  std::string bare;
  for (char c : text) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter beyond ASCII would be
    // negative there and be dropped as blanks.
    if (static_cast<unsigned char>(c) > ' ')
      bare += c;
  }
  return bare;
}

// Where the selected marker stands.
void ReadPlace(const OleVariant& wordApp, TRepeatMarker& marker) {
  const OleVariant selection = wordApp.Get("Selection");
  const OleVariant paragraph =
      selection.Get("Range").Get("Paragraphs").Call("Item", {1}).Get("Range");
  marker.ParagraphStart = paragraph.Get("Start").AsInteger();
  marker.ParagraphEnd = paragraph.Get("End").AsInteger();
  const std::string paragraphText = paragraph.Get("Text").AsString();
  // Both sides are stripped, so blanks inside the marker itself, as in "<#each: DS>", don't spoil
  // the match.
  marker.Alone = Bare(paragraphText) == Bare(marker.Text);
  marker.EndsCell = !paragraphText.empty() && paragraphText.back() == '\x07';
  marker.InTable = selection.Call("Information", {wdWithInTable}).AsBoolean();
  if (!marker.InTable)
    return;
  const OleVariant cell = selection.Get("Cells").Call("Item", {1});
  marker.CellStart = cell.Get("Range").Get("Start").AsInteger();
  const OleVariant row = cell.Get("Row").Get("Range");
  marker.RowStart = row.Get("Start").AsInteger();
  marker.RowEnd = row.Get("End").AsInteger();
  // Bare drops control characters, so a picture that the text shows only as one would go
  // unnoticed; the count keeps such a row from passing as empty.
  marker.RowHoldsOnlyMarker = Bare(row.Get("Text").AsString()) == Bare(marker.Text) &&
                              row.Get("InlineShapes").Get("Count").AsInteger() == 0;
  marker.TableStart =
      selection.Get("Tables").Call("Item", {1}).Get("Range").Get("Start").AsInteger();
}

// The markers of one keyword, in order.
void ReadMarkers(const OleVariant& wordApp, const TWRMarks& marks, const TRepeatReader& reader,
                 bool each, std::vector<TRepeatMarker>& markers) {
  const std::string opening = marks.Prefix + kKeywords[each ? 0 : 1];
  const OleVariant selection = wordApp.Get("Selection");
  reader.Select();
  while (reader.Find(opening)) {
    const int64_t start = selection.Get("Start").AsInteger();
    const int64_t afterOpening = selection.Get("End").AsInteger();
    selection.Put("Start", afterOpening);
    // Without a postfix from here on, no later opening can be closed either, so the reading ends.
    if (!reader.Find(marks.Postfix))
      break;
    const int64_t end = selection.Get("End").AsInteger();
    selection.Put("Start", start);
    selection.Put("End", end);
    const std::string text = selection.Get("Text").AsString();
    // With "<#" and ">", "<#each:Orders>" has 14 characters; less 7 for the opening and 1 for the
    // postfix, the 6 of "Orders" remain.
    const std::string name =
        text.substr(opening.size(), text.size() - opening.size() - marks.Postfix.size());
    if (name.find_first_of("\r\n\a\v") == std::string::npos && !Trim(name).empty()) {
      TRepeatMarker& marker = markers.emplace_back();
      marker.Each = each;
      marker.Dataset = UpperCase(Trim(name));
      marker.Text = text;
      marker.Start = start;
      marker.End = end;
      // Needs the marker still selected and its Text already set, which Alone is compared with.
      ReadPlace(wordApp, marker);
      selection.Put("Start", end);
    } else {
      // Goes on right after the opening, not after the postfix found, which may belong to a proper
      // marker further on.
      selection.Put("Start", afterOpening);
    }
    selection.Put("End", selection.Get("Start"));
  }
}

// What the pair repeats; false when it fits no kind.
bool Classify(TRepeat& repeat) {
  const TRepeatMarker& each = repeat.Each;
  const TRepeatMarker& end = repeat.End;
  const bool sameCell = each.InTable && end.InTable && each.CellStart == end.CellStart;
  // The order of the tests counts: markers sharing a paragraph are settled first, and rows are
  // considered only once a common cell is ruled out.
  if (each.ParagraphStart == end.ParagraphStart) {
    repeat.Kind = TRepeatKind::Text;
  } else if (each.Alone && end.Alone && (sameCell || (!each.InTable && !end.InTable))) {
    repeat.Kind = TRepeatKind::Paragraphs;
  } else if (sameCell) {
    repeat.Kind = TRepeatKind::Text;
  } else if (each.InTable && end.InTable && each.TableStart == end.TableStart) {
    repeat.Kind = TRepeatKind::Rows;
  } else {
    return false;
  }
  return true;
}

// Pairs the markers, in their order in the text.
TRepeatScan Pair(std::vector<TRepeatMarker> markers) {
  // The markers arrive as all eaches, then all ends; the stack needs them mixed as they stand in
  // the text.
  std::sort(markers.begin(), markers.end(),
            [](const TRepeatMarker& a, const TRepeatMarker& b) { return a.Start < b.Start; });
  TRepeatScan scan;
  struct TOpen {
    TRepeatMarker Each;
    std::vector<TRepeat> Inner;
  };
  std::vector<TOpen> open;
  // The datasets of crossed pairs whose end is still to come: it is no fault of its own.
  std::vector<std::string> crossed;
  auto innerOfTop = [&]() -> std::vector<TRepeat>& {
    return open.empty() ? scan.Repeats : open.back().Inner;
  };
  // An each that makes no pair: its inner pairs count as the pairs around it.
  auto drop = [&]() {
    // Taken out before the pop, after which innerOfTop names the enclosing list.
    std::vector<TRepeat> inner = std::move(open.back().Inner);
    open.pop_back();
    for (TRepeat& repeat : inner)
      innerOfTop().push_back(std::move(repeat));
  };
  for (TRepeatMarker& marker : markers) {
    if (marker.Each) {
      open.push_back({std::move(marker), {}});
      continue;
    }
    // For each A, each B, end A, end B: end A reports the crossing and notes B here, so end B is
    // passed over without a second problem.
    if (const auto it = std::find(crossed.begin(), crossed.end(), marker.Dataset);
        it != crossed.end()) {
      crossed.erase(it);
      continue;
    }
    // Searches from the top, so an end closes the nearest open each of its dataset.
    const auto match = std::find_if(open.rbegin(), open.rend(), [&](const TOpen& each) {
      return each.Each.Dataset == marker.Dataset;
    });
    if (match == open.rend()) {
      scan.Problems.push_back({kRepeatEndWithoutEach, marker.Text});
      continue;
    }
    if (match != open.rbegin()) {
      scan.Problems.push_back({kRepeatsCross, marker.Text});
      for (auto it = open.rbegin(); it != match; ++it)
        crossed.push_back(it->Each.Dataset);
      while (&open.back() != &*match)
        drop();
      drop();
      continue;
    }
    TRepeat repeat;
    repeat.Each = std::move(open.back().Each);
    repeat.End = std::move(marker);
    repeat.Inner = std::move(open.back().Inner);
    if (!Classify(repeat)) {
      scan.Problems.push_back({kRepeatMarkersApart, repeat.Each.Text + " ... " + repeat.End.Text});
      // Only Inner is handed back, since drop reads nothing else of the entry.
      open.back().Inner = std::move(repeat.Inner);
      drop();
      continue;
    }
    // Popped first, so that the pair lands in the list around it and not in its own.
    open.pop_back();
    innerOfTop().push_back(std::move(repeat));
  }
  while (!open.empty()) {
    scan.Problems.push_back({kRepeatWithoutEnd, open.back().Each.Text});
    drop();
  }
  return scan;
}

}  // namespace

TRepeatScan ScanRepeats(const OleVariant& wordApp, const TWRMarks& marks,
                        const TRepeatReader& reader) {
  if (marks.Postfix.empty())
    return {};
  std::vector<TRepeatMarker> markers;
  ReadMarkers(wordApp, marks, reader, true, markers);
  ReadMarkers(wordApp, marks, reader, false, markers);
  return Pair(std::move(markers));
}

const char* RepeatKindName(TRepeatKind kind) {
  switch (kind) {
    case TRepeatKind::Paragraphs:
      return "paragraphs";
    case TRepeatKind::Rows:
      return "rows";
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case TRepeatKind::Text:
      break;
  }
  return "text";
}

}  // namespace merivo
