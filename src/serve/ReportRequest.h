#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <merivo/framework/SysUtils.h>
#include <merivo/serve/ServeOptions.h>

namespace merivo::serve {

// A request that cannot be served as it stands (400): its body or its parameters.
class EBadRequest : public Exception {
 public:
  using Exception::Exception;
};

// One report asked for over HTTP.
struct TReportRequest {
  std::string TemplateFile;
  std::optional<std::string> FormFile;  // the report definition beside the template
  std::string Body;                     // JSON data
  std::chrono::steady_clock::time_point Deadline;
};

// A report made: the .docx document, and what its run left or met.
struct TReport {
  std::string Document;
  std::vector<std::string> Unfilled;  // tags left as written
  std::vector<std::string> Problems;  // as the command's warnings tell them
};

// Makes the report of a request on the calling thread, in the temporary folder folder:
// the template with the definition of its form (its queries on the service's database,
// read-only) and the body's JSON data as --data gives it: its top-level values are the
// custom values and the parameters :NAME of the queries, its objects and arrays datasets
// with their details, and without a database the data pool's SQL runs on its tables. Its
// warnings come first among the problems. EBadRequest "request body: line L, column C:
// ..." for a body that cannot be used; Exception for everything else (a form that needs a
// database the service has not, a query that fails).
TReport MakeReport(const TReportRequest& request, const TServeOptions& options,
                   const std::string& folder);

}  // namespace merivo::serve
