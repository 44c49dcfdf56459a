// Merivo built with BUILD_SHARED_LIBS and installed: hosts link one shared library,
// libmerivo.so, that shows only the interface of the public headers, and run without
// LD_LIBRARY_PATH, whether built through the CMake package or through pkg-config, and so
// does the Python module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "HostProgram.h"
#include "cli/CommandRun.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;

// Builds Merivo itself as a shared library, installs it, and then checks in turn the installed
// files, the exported symbols, hosts built in both ways and the Python module. The later steps all
// use the prefix filled by the first two.
TEST(SharedBuild, HostsLinkOneLibraryThatShowsOnlyItsInterface) {
  TScratchFolder folder;
  const std::string prefix = folder.File("prefix");
  const std::string merivo = folder.File("merivo-build");
  // Without the shared build nothing below makes sense, so a fatal failure inside the helper has
  // to end the test here as well.
  ASSERT_NO_FATAL_FAILURE(BuildProject(MERIVO_SOURCE_DIR, merivo,
                                       "-DBUILD_SHARED_LIBS=ON -DMERIVO_BUILD_TESTS=OFF "
                                       "-DMERIVO_BUILD_BENCHMARKS=OFF",
                                       folder));
  const TShellRun install =
      Shell(Quote(MERIVO_CMAKE) + " --install " + Quote(merivo) + " --prefix " + Quote(prefix),
            folder.Path());
  ASSERT_EQ(install.Status, 0) << install.Output;

  const std::string libDir = prefix + "/" MERIVO_LIBDIR;
  std::vector<std::string> libraries;
  for (const fs::directory_entry& entry : fs::directory_iterator(libDir)) {
    // Subfolders such as pkgconfig are passed over. Every other entry counts, so a static library
    // left beside the shared one would fail the comparison.
    if (!entry.is_directory())
      libraries.push_back(entry.path().filename());
  }
  // A directory iterator gives no fixed order.
  std::sort(libraries.begin(), libraries.end());
  EXPECT_EQ(libraries,
            (std::vector<std::string>{"libmerivo.so", "libmerivo.so.0.1", "libmerivo.so.0.1.0"}));
  // The interface of the public headers, and nothing of what lies behind them.
  const std::string exported =
      Output("nm -DC --defined-only " + Quote(libDir + "/libmerivo.so") + " 2>&1");
  // nm lists the defined dynamic symbols with demangled names, so the opening bracket marks the
  // end of a function's name.
  for (const char* name :
       {"merivo::Report::Save(", "merivo::TMerivo::Parse()", "merivo::TSQLiteQuery::TSQLiteQuery(",
        "merivo::FormatFloat(", "merivo::InspectTemplate(", "merivo::wordproc::SetWarningHandler("})
    EXPECT_NE(exported.find(name), std::string::npos) << name;
  // The trailing colons make each entry cover all members of a class or namespace, so a single
  // leaked one is enough to fail.
  for (const char* name : {"merivo::TReportRun::", "merivo::wordproc::TDocument::", "pugi::"})
    EXPECT_EQ(exported.find(name), std::string::npos) << name;

  const std::string source = CopyHostProject("consumer", folder);
  const std::string build = folder.File("consumer-build");
  BuildProject(source, build, "-DCMAKE_PREFIX_PATH=" + Quote(prefix), folder);
  // The host must record the versioned name libmerivo.so.0.1, not the plain libmerivo.so it was
  // linked through.
  EXPECT_NE(Output("readelf -d " + Quote(build + "/facade_host")).find("[libmerivo.so.0.1]"),
            std::string::npos);
  ExpectFacadeHost(build + "/facade_host", folder);
  ExpectExampleReport(build + "/facade_example", folder);
  ExpectExampleReport(build + "/report_example", folder);

  const TShellRun flags = Shell("PKG_CONFIG_PATH=" + Quote(libDir + "/pkgconfig") +
                                    " pkg-config --cflags --libs merivo-batch",
                                folder.Path());
  ASSERT_EQ(flags.Status, 0) << flags.Output;
  // This program lies in the scratch folder itself, apart from the one CMake built. It runs
  // without LD_LIBRARY_PATH too, so it has to find the library in the prefix through what the link
  // recorded.
  const std::string program = folder.File("facade_host");
  const TShellRun compile =
      Shell(Quote(MERIVO_CXX) + " " + MERIVO_HOST_FLAGS + " " + Quote(source + "/FacadeHost.cpp") +
                " -o " + Quote(program) + " " + flags.Output.substr(0, flags.Output.find('\n')),
            folder.Path());
  ASSERT_EQ(compile.Status, 0) << compile.Output;
  ExpectFacadeHost(program, folder);

  // The Python module finds libmerivo.so in the prefix.
  for (const fs::directory_entry& module :
       fs::directory_iterator(prefix + "/lib/python3/dist-packages")) {
    // Each entry of the module folder must be linked to the shared library, so none may carry
    // Merivo's code by itself.
    EXPECT_NE(Output("readelf -d " + Quote(module.path())).find("[libmerivo.so.0.1]"),
              std::string::npos)
        << module.path();
  }
  ExpectPythonModule(prefix, folder);
}

}  // namespace
}  // namespace merivo::test
