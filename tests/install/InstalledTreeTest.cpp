// Merivo installed into a temporary prefix: the command works from there, only the
// public headers are there, and host programs build against the installed package
// through its CMake package and through pkg-config.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "HostProgram.h"
#include "cli/CommandRun.h"

namespace merivo::test {
namespace {

namespace fs = std::filesystem;

// Installs the already built tree into a fresh prefix for each test, as gtest makes a new fixture
// object every time. A failed install is fatal in SetUp, so the test body does not run on a
// half-filled prefix.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const TShellRun install = Shell(Quote(MERIVO_CMAKE) + " --install " + Quote(MERIVO_BINARY_DIR) +
                                        " --prefix " + Quote(Prefix),
                                    Folder.Path());
    ASSERT_EQ(install.Status, 0) << install.Output;
  }

  TScratchFolder Folder;
  // Prefix is made from Folder and LibDir from Prefix, so the three members must stay declared in
  // this order.
  std::string Prefix = Folder.File("prefix");
  std::string LibDir = Prefix + "/" MERIVO_LIBDIR;
};

TEST_F(InstalledTree, HostProgramBuildsWithTheCMakePackage) {
  const std::string build = Folder.File("consumer-build");
  // The prefix is the only hint given to CMake, and the project was copied out of the source tree,
  // so the package has to be found where it was installed.
  BuildProject(CopyHostProject("consumer", Folder), build, "-DCMAKE_PREFIX_PATH=" + Quote(Prefix),
               Folder);
  ExpectExampleReport(build + "/facade_example", Folder);
  ExpectExampleReport(build + "/report_example", Folder);
  ExpectFacadeHost(build + "/facade_host", Folder);
}

TEST_F(InstalledTree, PythonModuleRunsFromThePrefix) {
  ExpectPythonModule(Prefix, Folder);
}

TEST_F(InstalledTree, ComponentsAreTheLibrariesAndAnUnknownOneIsNamed) {
  const std::string source = CopyHostProject("components", Folder);
  const std::string prefix = "-DCMAKE_PREFIX_PATH=" + Quote(Prefix);
  const TShellRun batch =
      ConfigureProject(source, Folder.File("batch"), prefix + " -DCOMPONENTS=batch", Folder);
  EXPECT_EQ(batch.Status, 0) << batch.Output;
  // The single quotes keep the shell from ending the command at the semicolon, which CMake then
  // reads as a list of two components. The valid one comes first, so the message has to pick out
  // "reports" as the unknown one.
  const TShellRun unknown = ConfigureProject(source, Folder.File("unknown"),
                                             prefix + " '-DCOMPONENTS=batch;reports'", Folder);
  EXPECT_NE(unknown.Status, 0);
  EXPECT_NE(unknown.Output.find("Merivo has no component \"reports\" (its components: batch,"),
            std::string::npos)
      << unknown.Output;
}

TEST_F(InstalledTree, HostProgramBuildsWithThePkgConfigFlags) {
  const TShellRun flags = Shell(
      "PKG_CONFIG_PATH=" + Quote(LibDir + "/pkgconfig") + " pkg-config --cflags --libs merivo",
      Folder.Path());
  ASSERT_EQ(flags.Status, 0) << flags.Output;
  const std::string source = CopyHostProject("consumer", Folder);
  for (const char* example : {"FacadeExample", "ReportExample"}) {
    const std::string program = Folder.File(example);
    // The flags follow the source file because a linker takes from a static library only what
    // earlier inputs still need. They are cut at the first line end, which would otherwise end the
    // compile command early.
    const TShellRun build = Shell(Quote(MERIVO_CXX) + " " + MERIVO_HOST_FLAGS + " " +
                                      Quote(source + "/" + example) + ".cpp -o " + Quote(program) +
                                      " " + flags.Output.substr(0, flags.Output.find('\n')),
                                  Folder.Path());
    ASSERT_EQ(build.Status, 0) << build.Output;
    ExpectExampleReport(program, Folder);
  }
}

// The prefix's bin folder goes in front of the old PATH, so another merivo on the machine is not
// picked up instead.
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
  // Everything lies in include/merivo/ and is included as <merivo/...>.
  std::vector<std::string> top;
  // The top level of include may hold nothing but the one folder, so an added header or folder
  // beside it fails here.
  for (const fs::directory_entry& entry : fs::directory_iterator(Prefix + "/include"))
    top.push_back(entry.path().filename());
  EXPECT_EQ(top, std::vector<std::string>{"merivo"});
  const std::string include = Prefix + "/include/merivo";
  // The last name stands for include/merivo/merivo, a folder nested once too often.
  for (const char* internal :
       {"cli", "api", "wordproc/model", "wordproc/edit", "wordproc/automation", "merivo"})
    EXPECT_FALSE(fs::exists(include + "/" + internal)) << internal;
  std::string headers;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(include)) {
    if (entry.is_directory())
      continue;
    EXPECT_FALSE(entry.is_symlink()) << entry.path();
    // The XML and zip layers stay inside.
    const std::string text = ReadFile(entry.path());
    EXPECT_EQ(text.find("pugixml"), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("zip.h"), std::string::npos) << entry.path();
    // Paths are kept relative to include, just as an #include names them, with one on each line.
    // The line end also closes the search below, so "merivo/merivo.h" cannot match a longer file
    // name.
    headers += fs::relative(entry.path(), Prefix + "/include").string() + "\n";
  }
  for (const char* header : {"merivo/merivo.h", "merivo/core/Merivo.h",
                             "merivo/datasets/SQLiteQuery.h", "merivo/framework/FormFiles.h"})
    EXPECT_NE(headers.find(std::string(header) + "\n"), std::string::npos) << header;

  // Each header compiles on its own with nothing but the prefix's include folder.
  const std::string list = Folder.File("headers.txt");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before xargs reads it.
  std::ofstream(list) << headers;
  const TShellRun compile =
      Shell("xargs -P 4 -I HEADER sh -c " +
                Quote("echo '#include <HEADER>' | " + Quote(MERIVO_CXX) +
                      " -std=c++20 -fsyntax-only -I " + Quote(Prefix + "/include") +
                      " -x c++ - || echo 'in HEADER'") +
                " <" + Quote(list),
            Folder.Path());
  // The echo after || succeeds, so a header that does not compile leaves the status at 0. It shows
  // in the output instead, as the compiler's messages and an "in" line naming the header; a mere
  // warning fails that check too.
  EXPECT_EQ(compile.Status, 0);
  EXPECT_EQ(compile.Output, "");
}

TEST_F(InstalledTree, ManualPageDescribesEveryCommandAndOption) {
  const std::string page = Prefix + "/" MERIVO_MANDIR "/man1/merivo.1";
  // With -z groff prints no formatted page, so whatever comes out is a warning or an error.
  const TShellRun render = Shell("groff -man -Tutf8 -ww -z " + Quote(page), Folder.Path());
  EXPECT_EQ(render.Status, 0);
  EXPECT_EQ(render.Output, "") << "groff warns";
  // The page writes hyphens as \-, so \-\-force has to become --force before options can be
  // searched for.
  const std::string source = std::regex_replace(ReadFile(page), std::regex(R"(\\-)"), "-");

  // A command is a line of the help that starts with two blanks and a lower-case word, followed by
  // at least two more blanks and some text. Option lines start with a hyphen and do not match.
  const std::regex commandLine(R"(\n  ([a-z]+) {2,}\S)");
  const std::regex option(R"(--[a-z][-a-z]*)");
  const TRun help = Merivo({"--help"}, Folder);
  std::vector<std::string> helpTexts{help.Out};
  // The iterator walks help.Out and not its copy in helpTexts, because push_back may move the
  // strings of the vector.
  for (std::sregex_iterator it(help.Out.begin(), help.Out.end(), commandLine), end; it != end;
       ++it) {
    const std::string command = (*it)[1];
    EXPECT_NE(source.find("merivo " + command), std::string::npos) << command;
    helpTexts.push_back(Merivo({command, "--help"}, Folder).Out);
  }
  // Had the pattern found no command, the loops would have nothing to check and the test would
  // pass; the general help alone is therefore not enough.
  ASSERT_GT(helpTexts.size(), 1u) << help.Out;
  for (const std::string& text : helpTexts) {
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
      EXPECT_NE(source.find(it->str()), std::string::npos) << it->str();
  }
}

}  // namespace
}  // namespace merivo::test
