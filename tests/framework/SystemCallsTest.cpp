/*
 * Runs the file, temp path and tick count functions against the real system, with a fresh folder
 * for each fixture test. Failures come in different forms: false for a taken target or a failed
 * deletion, an exception with path and reason for a copy that cannot be done, and Missing for a
 * path that leads nowhere. The path functions at the end only work on strings.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SystemCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array.
    char pattern[] = "/tmp/merivo-syscalls-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    FDir = pattern;
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Path(const std::string& name) const { return (FDir / name).string(); }
  fs::path FDir;
};

TEST_F(SystemCalls, TempPathFollowsTmpdirAndEndsInTheDelimiter) {
  const char* saved = getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv.
  const std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", FDir.c_str(), 1);
  EXPECT_EQ(GetTempPath(), FDir.string() + "/");
  setenv("TMPDIR", (FDir.string() + "/").c_str(), 1);
  EXPECT_EQ(GetTempPath(), FDir.string() + "/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempPath(), "/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPath(), "/tmp/");
  // Only a variable that was set is put back; otherwise unsetenv above has already restored the
  // state.
  if (saved)
    setenv("TMPDIR", savedValue.c_str(), 1);
}

TEST_F(SystemCalls, TickCountSourceCanBeReplacedAndRestored) {
  // The value is above 2^31 - 1, so it only fits an unsigned 32-bit count.
  SetTickCountSource([] { return 0x80000001u; });
  EXPECT_EQ(GetTickCount(), 0x80000001u);
  SetTickCountSource(nullptr);
  // The system's count: milliseconds since boot, moving on with time.
  const uint32_t first = GetTickCount();
  Sleep(20);
  // Unsigned subtraction stays right when the count wraps: from 0xFFFFFFF0 to 0x0000000A gives 26.
  const uint32_t elapsed = GetTickCount() - first;
  EXPECT_GE(elapsed, 20u);
  EXPECT_LT(elapsed, 60000u);
}

TEST_F(SystemCalls, FilesExistCopyAndDelete) {
  const std::string source = Path("source.doc");
  const std::string dest = Path("dest.doc");
  WriteAll(source, "new content");
  EXPECT_TRUE(FileExists(source));
  EXPECT_FALSE(FileExists(dest));
  EXPECT_FALSE(FileExists(FDir.string()));  // a folder is no file
  EXPECT_FALSE(FileExists(""));

  EXPECT_TRUE(CopyToNewFile(source, dest));
  EXPECT_EQ(ReadAll(dest), "new content");
  WriteAll(dest, "old");
  EXPECT_FALSE(CopyToNewFile(source, dest));  // taken: left as it is
  EXPECT_EQ(ReadAll(dest), "old");
  // The link points to nothing, so a copy that followed it would create the file elsewhere; the
  // link itself counts as taken.
  fs::create_symlink(Path("elsewhere"), Path("link"));
  EXPECT_FALSE(CopyToNewFile(source, Path("link")));  // a link is never followed
  EXPECT_FALSE(fs::exists(Path("elsewhere")));
  // Reason is looked for anywhere in the message. /dev/full is a device and not a folder, so
  // nothing can be created below it.
  struct Failure {
    std::string Source, Dest, Reason;
  } failures[] = {
      {Path("missing"), Path("a"), "cannot read " + Path("missing") + ": No such file"},
      {source, Path("no/such/folder/x"), "cannot create " + Path("no/such/folder/x")},
      {FDir.string(), Path("b"), "cannot read " + FDir.string() + ": it is not a regular file"},
      {source, "/dev/full/x", "cannot create /dev/full/x: Not a directory"},
  };
  for (const Failure& f : failures) {
    try {
      CopyToNewFile(f.Source, f.Dest);
      ADD_FAILURE() << f.Source << " copied";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(f.Reason), std::string::npos) << e.what();
    }
    // A failed copy leaves no empty or partial target.
    EXPECT_FALSE(fs::exists(f.Dest)) << f.Dest;
  }

  EXPECT_TRUE(DeleteFile(dest));
  EXPECT_FALSE(FileExists(dest));
  EXPECT_FALSE(DeleteFile(dest));
  fs::create_directory(Path("sub"));
  // A folder is refused even when it is empty.
  EXPECT_FALSE(DeleteFile(Path("sub")));
  EXPECT_TRUE(fs::is_directory(Path("sub")));
}

// The kind is that of a link's target: folder-link is a folder, and dangling, whose target does
// not exist, is missing.
TEST_F(SystemCalls, FileKindsFollowLinks) {
  WriteAll(Path("file"), "x");
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory_symlink(FDir, Path("folder-link"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  struct Case {
    std::string Path;
    TFileKind Kind;
    std::string Text;
  } cases[] = {
      {Path("file"), TFileKind::Regular, "a file"},
      {FDir.string(), TFileKind::Folder, "a folder"},
      {Path("folder-link"), TFileKind::Folder, "a folder"},
      {Path("fifo"), TFileKind::Fifo, "a FIFO (named pipe)"},
      {"/dev/null", TFileKind::Device, "a device"},
      {Path("dangling"), TFileKind::Missing, "missing"},
      {"", TFileKind::Missing, "missing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileKind(c.Path), c.Kind) << c.Path;
    EXPECT_EQ(FileKindText(FileKind(c.Path)), c.Text) << c.Path;
  }
}

TEST(FilePaths, Pieces) {
  struct Case {
    std::string name, path, file, docx;
  } cases[] = {
      {"/tmp/wordrpt_1.doc", "/tmp/", "wordrpt_1.doc", "/tmp/wordrpt_1.docx"},
      {"report.v2.doc", "", "report.v2.doc", "report.v2.docx"},
      {"/a.b/file", "/a.b/", "file", "/a.b/file.docx"},
      {"/a/", "/a/", "", "/a/.docx"},
      {".profile", "", ".profile", ".docx"},
      {"", "", "", ".docx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ChangeFileExt(c.name, ".docx"), c.docx) << c.name;
  }
}

}  // namespace
}  // namespace merivo
