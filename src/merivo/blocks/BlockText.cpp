#include <merivo/blocks/BlockText.h>

#include <algorithm>

#include <merivo/blocks/BlockScan.h>
#include <merivo/core/WordCalls.h>
#include <merivo/core/WordConst.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

// More "%" than this in a part: it is read whole.
constexpr int kMostMarkers = 256;
// What is read at first to find the end of a paragraph; four times more each time after.
constexpr int64_t kFirstRead = 256;
// How far a search for the next block goes once the blocks found so far are closed.
constexpr int64_t kNear = 16384;

// Searches text inside [from, to); whether it was found, and selected.
bool FindWithin(const OleVariant& wordApp, const std::string& text, int64_t from, int64_t to) {
  SelectSpan(wordApp.Get("Selection"), from, to);
  return FindExecute(wordApp, text, wdFindStop, "", wdReplaceNone);
}

std::u32string TextOf(const OleVariant& selection, int64_t start, int64_t end) {
  SelectSpan(selection, start, end);
  return Utf8Chars(selection.Get("Text").AsString());
}

// Where the paragraph that begins at start ends: after its mark, or at limit.
int64_t ParagraphEnd(const OleVariant& selection, int64_t start, int64_t limit) {
  for (int64_t size = kFirstRead;; size *= 4) {
    const int64_t to = std::min(limit, start + size);
    const std::u32string text = TextOf(selection, start, to);
    const size_t mark = text.find_first_of(U"\r\a");
    if (mark != std::u32string::npos)
      return start + static_cast<int64_t>(mark) + 1;
    if (to == limit)
      return limit;
  }
}

}  // namespace

TBlockText::TBlockText(const OleVariant& wordApp, int64_t start, int64_t from, int64_t end)
    : FSelection(wordApp.Get("Selection")) {
  // The paragraph or table row of each "%", those that touch joined. While a block that
  // has begun is open, its markers are searched for however far off; while none is, only
  // a "%IF " can matter, and the search for one goes only a little way on: what comes
  // after is read when the blocks found so far have been worked out and their markers
  // are gone, which may let the search know at once that there is no marker left.
  std::vector<TStretch> read;
  std::u32string readSoFar;
  int markers = 0;
  for (int64_t next = from; next < end;) {
    const std::vector<TBlockSpan> blocks = ScanBlocks(readSoFar);
    const bool open = std::any_of(blocks.begin(), blocks.end(), [](const TBlockSpan& block) {
      return block.EndIf == TBlockSpan::npos;
    });
    const bool found = open || read.empty()
                           ? FindBefore(wordApp, open ? "%" : "%IF ", next, end)
                           : FindWithin(wordApp, "%IF ", next, std::min(end, next + kNear));
    if (!found)
      break;
    if (++markers > kMostMarkers) {
      read = {{from, end, true}};
      break;
    }
    const int64_t at = SelectionStart(FSelection);
    SelectSpan(FSelection, at, at);
    TStretch around{0, 0, true};
    if (FSelection.Call("Information", {wdWithInTable}).AsBoolean()) {
      const int64_t row = FSelection.Call("Information", {wdStartOfRangeRowNumber}).AsInteger();
      FSelection.Get("Tables").Call("Item", {1}).Get("Rows").Call("Item", {row}).Call("Select");
      around.Start = SelectionStart(FSelection);
      around.End = SelectionEnd(FSelection);
    } else {
      FSelection.Call("HomeKey", {wdLine});
      around.Start = SelectionStart(FSelection);
      around.End = ParagraphEnd(FSelection, around.Start, end);
    }
    around.Start = std::max(around.Start, from);
    around.End = std::min(around.End, end);
    // Each stretch begins after the one before: what holds a "%" after it is behind it.
    readSoFar += TextOf(FSelection, around.Start, around.End) + kPassedOver;
    if (!read.empty() && around.Start <= read.back().End)
      read.back().End = std::max(read.back().End, around.End);
    else
      read.push_back(around);
    next = std::max(around.End, at + 1);
  }
  FFound = !read.empty();
  FReadTo = FFound ? read.back().End : end;
  int64_t at = start;
  if (from > start && !read.empty()) {
    FStretches.push_back({start, from, false});
    at = from;
  }
  for (const TStretch& stretch : read) {
    if (stretch.Start > at)
      FStretches.push_back({at, stretch.Start, false});
    FStretches.push_back(stretch);
    at = stretch.End;
  }
  if (at < end)
    FStretches.push_back({at, end, false});
  Make();
}

void TBlockText::Make() {
  FChars.clear();
  FPieces.clear();
  for (const TStretch& stretch : FStretches) {
    if (!stretch.Read && stretch.End - stretch.Start > 1) {
      FPieces.push_back({FChars.size(), stretch.Start, stretch.End - 1, true});
      FChars += kPassedOver;
      FPieces.push_back({FChars.size(), stretch.End - 1, stretch.End, false});
      FChars += TextOf(FSelection, stretch.End - 1, stretch.End);
    } else {
      FPieces.push_back({FChars.size(), stretch.Start, stretch.End, false});
      FChars += TextOf(FSelection, stretch.Start, stretch.End);
    }
  }
}

const TBlockText::TPiece& TBlockText::PieceOf(size_t at) const {
  const auto after =
      std::upper_bound(FPieces.begin(), FPieces.end(), at,
                       [](size_t index, const TPiece& piece) { return index < piece.At; });
  return *(after - 1);
}

int64_t TBlockText::Position(size_t at) const {
  const TPiece& piece = PieceOf(at);
  return piece.PassedOver ? piece.Start : piece.Start + static_cast<int64_t>(at - piece.At);
}

int64_t TBlockText::PositionAfter(size_t at) const {
  const TPiece& piece = PieceOf(at);
  return piece.PassedOver ? piece.End : Position(at) + 1;
}

size_t TBlockText::IndexOf(int64_t position) const {
  for (const TPiece& piece : FPieces) {
    if (position >= piece.Start && position < piece.End)
      return piece.PassedOver ? std::u32string::npos
                              : piece.At + static_cast<size_t>(position - piece.Start);
  }
  return FChars.size();
}

void TBlockText::Read(const std::vector<size_t>& passedOver) {
  for (const size_t at : passedOver) {
    const int64_t start = PieceOf(at).Start;
    for (TStretch& stretch : FStretches) {
      if (stretch.Start == start)
        stretch.Read = true;
    }
  }
  Make();
}

}  // namespace merivo
