#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <merivo/wordproc/model/Interned.h>
#include <merivo/wordproc/model/SharedXml.h>

namespace merivo::wordproc {

// Vertical merge of a cell (w:vMerge): None, the first cell of a merged column span
// (Restart), or a cell merged into the one above (Continue).
enum class TVMerge { None, Restart, Continue };

// Horizontal and vertical merge of a cell. The writer writes w:gridSpan and w:vMerge
// from it, in place of those in the cell's PropsXml.
struct TCellMerge {
  int GridSpan = 1;
  TVMerge VMerge = TVMerge::None;

  bool operator==(const TCellMerge&) const = default;
};

// What a cell carries besides its blocks: its properties, its merge and the width this
// layer has set. Cells with the same share one (TShared), as the cells of a column do.
struct TCellProps {
  TSharedXml PropsXml;
  TCellMerge Merge;
  std::optional<int64_t> WidthTwips;

  bool operator==(const TCellProps&) const = default;
};

// The fragment (the one string it stands for), the merge and the width.
std::array<char, sizeof(void*) + 2 * sizeof(int) + 1 + sizeof(int64_t)> KeyOf(
    const TCellProps& props);

template <>
TInternTable<TShared<TCellProps>::TData>& TShared<TCellProps>::Table();
template <>
const TCellProps& TShared<TCellProps>::Default();

}  // namespace merivo::wordproc
