// Merivo installed into a temporary prefix: the command works from there, only the
// public headers are there, and host programs build against the installed package
// through its CMake package and through pkg-config.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "HostProgram.h"
#include "cli/CommandRun.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;

class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const TShellRun install = Shell(Quote(MERIVO_CMAKE) + " --install " + Quote(MERIVO_BINARY_DIR) +
                                        " --prefix " + Quote(Prefix),
                                    Folder.Path());
    ASSERT_EQ(install.Status, 0) << install.Output;
  }

  TScratchFolder Folder;
  std::string Prefix = Folder.File("prefix");
  std::string LibDir = Prefix + "/" MERIVO_LIBDIR;
};

TEST_F(InstalledTree, HostProgramBuildsWithTheCMakePackage) {
  const std::string build = Folder.File("consumer-build");
  BuildProject(CopyHostProject("consumer", Folder), build, "-DCMAKE_PREFIX_PATH=" + Quote(Prefix),
               Folder);
  ExpectExampleReport(build + "/report_example", Folder);
}

TEST_F(InstalledTree, HostProgramBuildsWithThePkgConfigFlags) {
  const TShellRun flags = Shell(
      "PKG_CONFIG_PATH=" + Quote(LibDir + "/pkgconfig") + " pkg-config --cflags --libs merivo",
      Folder.Path());
  ASSERT_EQ(flags.Status, 0) << flags.Output;
  const std::string program = Folder.File("report_example");
  const TShellRun build =
      Shell(Quote(MERIVO_CXX) + " " + MERIVO_HOST_FLAGS + " " +
                Quote(CopyHostProject("consumer", Folder)) +
                "/ReportExample.cpp -o " + Quote(program) + " " +
                flags.Output.substr(0, flags.Output.find('\n')),
            Folder.Path());
  ASSERT_EQ(build.Status, 0) << build.Output;
  ExpectExampleReport(program, Folder);
}

TEST_F(InstalledTree, CommandStartsItsLoaderFromThePrefix) {
  // Found on the search path and started in another folder, the command knows itself
  // only by its name.
  const TShellRun run = Shell("PATH=" + Quote(Prefix + "/bin") + ":\"$PATH\" merivo packages " +
                                  Quote(LibDir + "/merivo/MerivoD4.so"),
                              Folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_NE(run.Output.find("requires libMerivoBase.so, libMerivoDB.so"), std::string::npos)
      << run.Output;
  EXPECT_NE(run.Output.find("page Mrv: TMerivo"), std::string::npos) << run.Output;
}

TEST_F(InstalledTree, HeadersAreTheHostsOnes) {
  const std::string include = Prefix + "/include/merivo";
  for (const char* internal : {"cli", "wordproc/model", "wordproc/edit", "wordproc/automation"})
    EXPECT_FALSE(fs::exists(include + "/" + internal)) << internal;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(include)) {
    if (entry.is_directory())
      continue;
    EXPECT_FALSE(entry.is_symlink()) << entry.path();
    // The XML and zip layers stay inside.
    const std::string text = ReadFile(entry.path());
    EXPECT_EQ(text.find("pugixml"), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("zip.h"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(fs::is_regular_file(include + "/merivo/core/Merivo.h"));
}

TEST_F(InstalledTree, ManualPageDescribesEveryCommandAndOption) {
  const std::string page = Prefix + "/" MERIVO_MANDIR "/man1/merivo.1";
  const TShellRun render = Shell("groff -man -Tutf8 -ww -z " + Quote(page), Folder.Path());
  EXPECT_EQ(render.Status, 0);
  EXPECT_EQ(render.Output, "") << "groff warns";
  const std::string source = std::regex_replace(ReadFile(page), std::regex(R"(\\-)"), "-");

  const std::regex commandLine(R"(\n  ([a-z]+) {2,}\S)");
  const std::regex option(R"(--[a-z][-a-z]*)");
  const TRun help = Merivo({"--help"}, Folder);
  std::vector<std::string> helpTexts{help.Out};
  for (std::sregex_iterator it(help.Out.begin(), help.Out.end(), commandLine), end; it != end;
       ++it) {
    const std::string command = (*it)[1];
    EXPECT_NE(source.find("merivo " + command), std::string::npos) << command;
    helpTexts.push_back(Merivo({command, "--help"}, Folder).Out);
  }
  ASSERT_GT(helpTexts.size(), 1u) << help.Out;
  for (const std::string& text : helpTexts) {
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
      EXPECT_NE(source.find(it->str()), std::string::npos) << it->str();
  }
}

}  // namespace
}  // namespace merivo::test
