#pragma once

#include <string>

#include <merivo/inspect/Inspection.h>

namespace merivo::cli {

// The findings for people: each story with what it holds, the data pool, the datasets
// expected and the problems.
std::string FindingsText(const TTemplateFindings& findings);

// The findings as one JSON object with the keys stories, datasets, pool and problems.
std::string FindingsJson(const TTemplateFindings& findings);

}  // namespace merivo::cli
