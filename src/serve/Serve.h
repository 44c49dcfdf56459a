#pragma once

#include <merivo/serve/ServeOptions.h>

namespace merivo::serve {

// Runs `merivo serve` until SIGTERM or SIGINT: the first stops accepting, lets the
// requests in flight finish (within StopTimeLimit), stops LibreOffice and returns 0; a
// second stops at once. Writes "listening on http://HOST:PORT" to standard error once
// it accepts. EUsageError for options that cannot be used, Exception for a start that
// fails.
int RunServe(const TServeOptions& options);

}  // namespace merivo::serve
