#pragma once

#include <merivo/api/RenderOptions.h>
#include <merivo/batch/Batch.h>

namespace merivo::cli {

// Runs `merivo batch`; returns the exit status: 0 every record made or skipped, 1 when
// one failed, 3 with --strict when a report left tags unfilled. EUsageError for a command
// line that cannot be used, Exception when the batch cannot start. A batch that a signal
// stopped ends the process by that signal once the summary is out.
int RunBatch(const TRenderOptions& options, const batch::TBatchSettings& settings);

}  // namespace merivo::cli
