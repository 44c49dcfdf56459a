#pragma once

#include <string>
#include <vector>

namespace merivo::cli {

// Runs in place of this process the program named program that is installed beside it
// (self: argv[0]), with args after its name. Returns only when it cannot be started: 1,
// after saying so.
int HandOver(const std::string& self, const std::string& program,
             const std::vector<std::string>& args);

}  // namespace merivo::cli
