#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <merivo/api/RenderOptions.h>

namespace merivo::serve {

// The options of `merivo serve`, as given on the command line.
struct TServeOptions {
  std::string TemplateFolder;
  std::string Listen = "127.0.0.1:8080";
  // The database of the templates' report definitions, opened read-only; empty for none.
  std::string DatabaseFile;
  std::string TokenFile;
  int Workers = 0;  // 0: one per processor
  int OfficeWorkers = 2;
  int Queue = 256;
  int64_t MaxBody = int64_t{16} << 20;
  int RequestTimeLimit = 120;  // seconds
  // How long a stopping service waits for the requests in flight.
  int StopTimeLimit = 30;
  bool Quiet = false;
  // What `render` takes that applies to every report of the service.
  std::vector<std::string> ImageDirs;
  std::optional<std::string> Locale;
  TUnfilled Unfilled = TUnfilled::Keep;
  int64_t PoolMaxCells = 10'000'000;
  int64_t PoolMaxBytes = int64_t{256} << 20;
  std::optional<int> QueryTimeLimit;
};

}  // namespace merivo::serve
