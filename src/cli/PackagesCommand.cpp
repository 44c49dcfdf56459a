#include "cli/PackagesCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace merivo::cli {

void TPackagesCommand::Define(CLI::App& command) {
  command.add_option("FILE", FFiles, "a component package (shared library)")->required();
}

int TPackagesCommand::Run() {
  const std::string loader =
      (std::filesystem::path(FSelf).parent_path() / "merivo-packages").string();
  std::vector<char*> args{const_cast<char*>(loader.c_str())};
  for (const std::string& file : FFiles)
    args.push_back(const_cast<char*>(file.c_str()));
  args.push_back(nullptr);
  execv(loader.c_str(), args.data());
  std::fprintf(stderr, "merivo: cannot start the package loader %s\n", loader.c_str());
  return 1;
}

}  // namespace merivo::cli
