/*
 * Raises signals in child processes and checks from the parent how they died and which files are
 * left. With InstallSignalCleanup the first signal removes the registered files and ends the
 * process; with InstallStopRequest the first signal goes to a callback and the next one ends the
 * process.
 */
#include <merivo/framework/SignalCleanup.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace merivo {
namespace {

namespace fs = std::filesystem;

class SignalCleanup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/merivo-signals-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FDir = pattern;
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Make(const std::string& name) const {
    const std::string path = (FDir / name).string();
    std::ofstream(path) << name;
    return path;
  }
  fs::path FDir;
};

std::string gMarker;

// open and close are calls POSIX permits in a signal handler; file streams are not.
void WriteMarker() {
  ::close(::open(gMarker.c_str(), O_CREAT | O_WRONLY, 0600));
}

TEST_F(SignalCleanup, StoppingSignalRemovesWhatIsRegisteredAndEndsTheProcess) {
  const std::string removed = Make("removed");
  const std::string kept = Make("kept");
  const std::string other = Make("other");
  gMarker = (FDir / "cleaned").string();
  // EXPECT_EXIT runs the block in a child process, so the test survives the signal and can look at
  // the files afterwards. Reaching _exit(0) means the signal did not kill the child, and fails the
  // test.
  EXPECT_EXIT(
      {
        InstallSignalCleanup();
        AddSignalCleanup(WriteMarker);
        RemoveOnSignal(removed);
        RemoveOnSignal(kept);
        KeepOnSignal(kept);
        raise(SIGTERM);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(gMarker));
}

// The file is made and registered after raise, and the signal, held until the hold is destroyed,
// still removes it. Without the hold SIGINT would act before the file exists.
TEST_F(SignalCleanup, SignalDuringAHoldTakesEffectWhenItEnds) {
  const std::string created = (FDir / "created").string();
  EXPECT_EXIT(
      {
        InstallSignalCleanup();
        {
          const TSignalHold hold;
          raise(SIGINT);
          std::ofstream(created) << "registered before the signal acts";
          RemoveOnSignal(created);
        }
        _exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_FALSE(fs::exists(created));
}

// Atomic because a signal handler writes it while ordinary code reads it.
std::atomic<int> gRequested{0};

void RecordRequest(int signal) {
  gRequested = signal;
}

TEST_F(SignalCleanup, FirstSignalIsARequestAndTheNextStopsTheProcess) {
  const std::string removed = Make("removed");
  EXPECT_EXIT(
      {
        InstallStopRequest(RecordRequest);
        RemoveOnSignal(removed);
        raise(SIGTERM);
        if (gRequested != SIGTERM)
          _exit(1);
        raise(SIGINT);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_FALSE(fs::exists(removed));
}

}  // namespace
}  // namespace merivo
