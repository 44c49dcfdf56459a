#pragma once

#include <memory>

#include <merivo/api/RenderOptions.h>
#include <merivo/core/Merivo.h>
#include <merivo/datasets/JsonData.h>

namespace merivo {

// The JSON data of --data, read once for the run; its keys must fit the marks that the
// options give, or else those of the definition (marks). Null without --data. Exception
// "FILE: line L, column C: ..." for data that cannot be used.
std::shared_ptr<const TJsonData> ReadDataFile(const TRenderOptions& options, const TWRMarks& marks);

// The marks that the keys of JSON data must fit: those the options give, or else those
// of the definition.
TJsonMarks DataMarks(const TRenderOptions& options, const TWRMarks& marks);

}  // namespace merivo
