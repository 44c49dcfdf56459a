#pragma once

#include <memory>

#include "cli/RenderOptions.h"
#include "datasets/JsonData.h"
#include "merivo/core/Merivo.h"

namespace merivo::cli {

// The JSON data of --data, read once for the run; its keys must fit the marks that the
// options give, or else those of the definition (marks). Null without --data. Exception
// "FILE: line L, column C: ..." for data that cannot be used.
std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options, const TWRMarks& marks);

}  // namespace merivo::cli
