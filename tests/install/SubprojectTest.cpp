// Merivo added to a host project with add_subdirectory: tests and benchmarks are off by
// default, nothing looks for GoogleTest or Google Benchmark, and only the libraries the
// host links are built.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "HostProgram.h"
#include "cli/CommandRun.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;

// The libraries and programs of a build folder, without CMake's own files.
std::set<std::string> BuiltFiles(const std::string& build) {
  std::set<std::string> built;
  for (auto it = fs::recursive_directory_iterator(build); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == "CMakeFiles") {
      it.disable_recursion_pending();
      continue;
    }
    const bool program = (it->status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    const std::string extension = it->path().extension();
    if (it->is_regular_file() && (program || extension == ".a" || extension == ".so"))
      built.insert(it->path().filename());
  }
  return built;
}

TEST(Subproject, BuildsOnlyWhatTheHostLinks) {
  TScratchFolder folder;
  const std::string build = folder.File("build");
  // A search for either package would fail the configuration.
  BuildProject(CopyHostProject("subproject", folder), build,
               "-DMERIVO_SOURCE_DIR=" + Quote(MERIVO_SOURCE_DIR) +
                   " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
                   " -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
               folder);
  EXPECT_EQ(BuiltFiles(build),
            (std::set<std::string>{
                "libmerivo.a", "libmerivo_batch.a", "libmerivo_component.a", "libmerivo_datasets.a",
                "libmerivo_framework.a", "libmerivo_host.a", "libmerivo_wordproc.a",
                "libmerivo_wordproc_docx.a", "facade_example", "report_example"}));
  ExpectExampleReport(build + "/facade_example", folder);
  ExpectExampleReport(build + "/report_example", folder);
}

TEST(LibraryExample, ReadmeShowsTheWholePrograms) {
  const std::string root = MERIVO_SOURCE_DIR;
  const std::string readme = ReadFile(root + "/README.md");
  for (const char* example : {"FacadeExample.cpp", "ReportExample.cpp"}) {
    const std::string program = ReadFile(root + "/examples/library/" + example);
    ASSERT_FALSE(program.empty()) << example;
    EXPECT_NE(readme.find("```cpp\n" + program + "```\n"), std::string::npos) << example;
  }
}

}  // namespace
}  // namespace merivo::test
