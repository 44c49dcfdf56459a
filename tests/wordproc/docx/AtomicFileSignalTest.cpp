#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <merivo/framework/SignalCleanup.h>
#include <merivo/wordproc/docx/AtomicFile.h>

namespace merivo::wordproc {
namespace {

namespace fs = std::filesystem;

// A file written under a name of its own beside the target (content another program
// makes) goes when a stopping signal ends the process half-way.
TEST(AtomicFileSignals, StoppedWriteLeavesTheOldFileAlone) {
  char pattern[] = "/tmp/merivo-atomic-signal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const std::string target = (folder / "out.pdf").string();
  std::ofstream(target) << "old";
  EXPECT_EXIT(
      {
        InstallSignalCleanup();
        ReplaceFileAtomically(target, [](const std::string& temp) {
          std::ofstream(temp) << "half";
          raise(SIGTERM);
        });
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(ReadWholeFile(target), "old");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace merivo::wordproc
