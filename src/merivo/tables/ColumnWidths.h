#pragma once

#include <string>
#include <vector>

namespace merivo {

// The widths in whole points of the columns of a table pasted from a dataset, for a
// table of tableWidth points: in proportion to the fields' display widths, but none
// narrower than the longest word of its caption with the cell margins, nor than 0.4
// inch, so that every column can show its caption; the columns above their least width
// share what those leave, still in proportion to their display widths.
std::vector<int> ColumnWidths(int tableWidth, const std::vector<int>& displayWidths,
                              const std::vector<std::string>& captions);

}  // namespace merivo
