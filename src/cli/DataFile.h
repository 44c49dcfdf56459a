#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/RenderOptions.h"
#include "datasets/JsonData.h"
#include "merivo/core/Merivo.h"

namespace merivo::cli {

// The JSON data of --data, read once for the run; its keys must fit the marks that the
// options give, or else those of the definition (marks). Null without --data. Exception
// "FILE: line L, column C: ..." for data that cannot be used.
std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options, const TWRMarks& marks);
// JSON data given as text, which name stands for in messages ("standard input"), its keys
// fitting the marks as for ReadDataFile. Exception "NAME: line L, column C: ...".
std::shared_ptr<const TJsonData> ReadData(std::string_view text, const std::string& name,
                                          const TRenderOptions& options, const TWRMarks& marks);

}  // namespace merivo::cli
