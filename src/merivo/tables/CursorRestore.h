#pragma once

#include <merivo/host/DB.h>

namespace merivo {

// Ends a walk over a dataset: the record current before it is current again, the
// bookmark taken for it is freed and the bound controls follow the cursor again.
inline void RestoreCursor(TDataSet& dataSet, TBookmark& bookmark) {
  dataSet.GotoBookmark(bookmark);
  dataSet.FreeBookmark(bookmark);
  dataSet.EnableControls();
}

}  // namespace merivo
