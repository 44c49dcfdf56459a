#include "cli/PackagesCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace merivo::cli {

void TPackagesCommand::Define(CLI::App& command) {
  command.add_option("FILE", FFiles, "a component package (shared library)")->required();
}

namespace {

// The program's own file. argv[0] holds only the name when the program was found
// on the search path, so the kernel's link comes first.
std::filesystem::path ProgramFile(const std::string& argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(argv0) : self;
}

}  // namespace

int TPackagesCommand::Run() {
  const std::string loader = (ProgramFile(FSelf).parent_path() / "merivo-packages").string();
  std::vector<char*> args{const_cast<char*>(loader.c_str())};
  for (const std::string& file : FFiles)
    args.push_back(const_cast<char*>(file.c_str()));
  args.push_back(nullptr);
  execv(loader.c_str(), args.data());
  std::fprintf(stderr, "merivo: cannot start the package loader %s\n", loader.c_str());
  return 1;
}

}  // namespace merivo::cli
