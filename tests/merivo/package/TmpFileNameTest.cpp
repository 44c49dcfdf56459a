/*
 * Feeds fixed tick counts to a component and checks that the temporary file name carries them as
 * signed numbers in one build and as unsigned ones in the other.
 */
#include <gtest/gtest.h>

#include <merivo/core/Merivo.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {
namespace {

// Linked against one build of the package (PACKAGE_UNDER_TEST), so the component's
// code is that build's.
TEST(TmpFileNameTest, WritesTheTickCountAsThisBuildDoes) {
  const bool signedTicks = std::string(PACKAGE_UNDER_TEST) == "MerivoD3";
  struct TCase {
    uint32_t TickCount;
    std::string Unsigned;
    std::string Signed;
  };
  // The two forms differ from 2147483648 on, where the signed one is less by 2^32: 2147483653 -
  // 4294967296 = -2147483643.
  const TCase cases[] = {
      {0, "0", "0"},
      {2147483647u, "2147483647", "2147483647"},
      {2147483648u, "2147483648", "-2147483648"},
      {2147483653u, "2147483653", "-2147483643"},
      {4294967295u, "4294967295", "-1"},
  };
  TMerivo merivo(nullptr);
  for (const TCase& c : cases) {
    SetTickCountSource([&c] { return c.TickCount; });
    EXPECT_EQ(merivo.GetTmpFileName(),
              GetTempPath() + "wordrpt_" + (signedTicks ? c.Signed : c.Unsigned) + ".doc");
  }
  SetTickCountSource({});
}

}  // namespace
}  // namespace merivo
