#pragma once

#include <merivo/api/RenderOptions.h>

namespace merivo::cli {

// Runs `merivo render`; returns the exit status (0 done, 3 unfilled tags with --strict).
// Failures are raised: EUsageError for a command line that cannot be used, Exception
// for everything else.
int RunRender(const TRenderOptions& options);

}  // namespace merivo::cli
