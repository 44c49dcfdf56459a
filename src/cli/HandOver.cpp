#include <merivo/cli/HandOver.h>

#include <unistd.h>

#include <filesystem>

#include <merivo/cli/Messages.h>

namespace merivo::cli {

namespace {

// The program's own file. argv[0] holds only the name when the program was found
// on the search path, so the kernel's link comes first.
std::filesystem::path ProgramFile(const std::string& argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(argv0) : self;
}

}  // namespace

int HandOver(const std::string& self, const std::string& program,
             const std::vector<std::string>& args) {
  const std::string file = (ProgramFile(self).parent_path() / program).string();
  std::vector<char*> argv{const_cast<char*>(file.c_str())};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(file.c_str(), argv.data());
  PrintMessage("cannot start " + file);
  return 1;
}

}  // namespace merivo::cli
