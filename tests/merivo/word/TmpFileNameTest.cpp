/*
 * Checks the name GetTmpFileName builds from the folder in TMPDIR and the tick count. Both inputs
 * are process-wide, so the fixture saves the variable and, after each test, restores it and drops
 * the test's tick source.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SystemCalls.h>

// Built twice: against the MerivoD4 form of the component (unsigned tick count) and
// against the MerivoD3 form (signed 32-bit tick count, MERIVO_D3 defined).

namespace merivo {
namespace {

class TmpFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    FOldTmpDir = tmp ? tmp : "";
    // An unset variable and an empty one both leave FOldTmpDir empty; this flag tells them apart,
    // so TearDown knows whether to set or unset.
    FHadTmpDir = tmp != nullptr;
  }
  void TearDown() override {
    SetTickCountSource(nullptr);
    if (FHadTmpDir) {
      setenv("TMPDIR", FOldTmpDir.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::string FOldTmpDir;
  bool FHadTmpDir = false;
};

// From 0x80000000 on the two forms differ: 0x80000005 is 2147483653 unsigned and, less 2^32,
// -2147483643 signed.
TEST_F(TmpFileNameTest, TickCountAsTheBuildWritesIt) {
  setenv("TMPDIR", "/var/reports/tmp", 1);
  TMerivo report(nullptr);
  struct Case {
    uint32_t Tick;
    const char* D4;
    const char* D3;
  } cases[] = {
      {0, "0", "0"},
      {1234567, "1234567", "1234567"},
      {0x7FFFFFFFu, "2147483647", "2147483647"},
      {0x80000005u, "2147483653", "-2147483643"},
      {0xFFFFFFFFu, "4294967295", "-1"},
  };
  for (const Case& c : cases) {
    SetTickCountSource([&c] { return c.Tick; });
#ifdef MERIVO_D3
    const std::string expected = c.D3;
#else
    const std::string expected = c.D4;
#endif
    EXPECT_EQ(report.GetTmpFileName(), "/var/reports/tmp/wordrpt_" + expected + ".doc");
  }
}

TEST_F(TmpFileNameTest, NoSecondDelimiterAfterAFolderThatEndsInOne) {
  SetTickCountSource([] { return 42u; });
  TMerivo report(nullptr);
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(report.GetTmpFileName(), "/var/tmp/wordrpt_42.doc");
}

}  // namespace
}  // namespace merivo
