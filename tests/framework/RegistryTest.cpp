/*
 * Writes, reads and deletes keys and values through TRegistry objects. The data lives outside the
 * objects: what one writes another can open, and ClearRegistry empties it. Paths with a leading
 * backslash start at the root key, others at the open key, and names ignore case.
 */
#include <gtest/gtest.h>

#include <merivo/framework/Registry.h>

namespace merivo {
namespace {

// Clears the shared data on both sides of a test, so that no test sees keys left by another.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override { ClearRegistry(); }
  void TearDown() override { ClearRegistry(); }
};

const char* const kRecentDocs =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs";

TEST_F(Registry, EmptyByDefault) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKey(kRecentDocs, false));
  EXPECT_FALSE(reg.KeyExists("\\Software"));
  EXPECT_FALSE(reg.DeleteKey("\\Software"));
  EXPECT_FALSE(reg.ValueExists("MRUList"));
  EXPECT_THROW(reg.ReadString("MRUList"), ERegistryException);
}

TEST_F(Registry, OpenReadAndDeleteWithSubkeys) {
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(kRecentDocs, true));
    writer.WriteString("MRUList", "ba");
    writer.WriteInteger("Count", 2);
    ASSERT_TRUE(writer.OpenKey("a\\deeper", true));  // relative to the open key
    writer.WriteString("x", "1");
    // The leading backslash makes this path start at the root, so b becomes a sibling of a and not
    // a child of the key opened last.
    ASSERT_TRUE(writer.OpenKey(std::string(kRecentDocs) + "\\b", true));
  }
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.OpenKey(kRecentDocs, false));  // each root is its own tree
  reg.SetRootKey(HKEY_CURRENT_USER);

  ASSERT_TRUE(
      reg.OpenKey("\\software\\MICROSOFT\\Windows\\CurrentVersion\\Explorer\\RecentDocs", false));
  EXPECT_EQ(reg.ReadString("mrulist"), "ba");
  // A missing value reads as empty, but a value of the other type throws.
  EXPECT_EQ(reg.ReadString("NotThere"), "");
  EXPECT_EQ(reg.ReadInteger("COUNT"), 2);
  EXPECT_THROW(reg.ReadString("Count"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("MRUList"), ERegistryException);
  EXPECT_TRUE(reg.KeyExists("A\\Deeper"));

  // Taken relative to the open key; the subkey goes with it, and a second deletion returns false.
  EXPECT_TRUE(reg.DeleteKey("a"));
  EXPECT_FALSE(reg.KeyExists("a\\deeper"));
  EXPECT_FALSE(reg.KeyExists("a"));
  EXPECT_TRUE(reg.KeyExists("b"));
  EXPECT_FALSE(reg.DeleteKey("a"));
  EXPECT_EQ(reg.ReadString("MRUList"), "ba");  // the open key stays open

  reg.CloseKey();
  EXPECT_THROW(reg.ReadString("MRUList"), ERegistryException);
  EXPECT_TRUE(reg.KeyExists(kRecentDocs));
  EXPECT_FALSE(reg.DeleteKey(""));
}

TEST_F(Registry, DeletingTheOpenKeyLeavesNothingDangling) {
  TRegistry owner;
  TRegistry other;
  ASSERT_TRUE(owner.OpenKey("\\Software\\App\\Inner", true));
  owner.WriteString("v", "1");
  ASSERT_TRUE(other.OpenKey("\\Software\\App\\Inner", false));

  EXPECT_TRUE(owner.DeleteKey("\\Software\\App"));
  EXPECT_THROW(owner.ReadString("v"), ERegistryException);  // closed by the deletion
  // The other object still had the deleted key open: it finds no value there, and reading or
  // writing throws instead of bringing the key back.
  EXPECT_FALSE(other.ValueExists("v"));
  EXPECT_THROW(other.ReadString("v"), ERegistryException);
  EXPECT_THROW(other.WriteString("v", "2"), ERegistryException);
  EXPECT_FALSE(other.KeyExists("\\Software\\App"));
}

}  // namespace
}  // namespace merivo
