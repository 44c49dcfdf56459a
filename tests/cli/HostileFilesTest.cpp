// Templates, form files and values a hostile or unlucky user may hand the command: each is
// refused with a message naming the file, or made safe, and nothing is left behind: no
// output, no files in the temporary folder, no process.
#include <dirent.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "CommandSupport.h"
#include "DocxTestSupport.h"
#include "merivo/support/DocxWord.h"
#include "wordproc/docx/Zip.h"

namespace merivo {
namespace {

namespace fs = std::filesystem;
using wordproc::TZipEntry;
using wordproc::test::DocumentXml;
using wordproc::test::MakeDocx;
using wordproc::test::Parts;

using test::Quote;
using test::ReadFile;

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i)
    result += text;
  return result;
}

// The processes whose command line mentions text (LibreOffice runs with its profile in
// the temporary folder).
std::vector<std::string> ProcessesMentioning(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string line = ReadFile(entry.path().string() + "/cmdline");
    for (char& c : line)
      c = c == '\0' ? ' ' : c;
    if (line.find(text) != std::string::npos)
      found.push_back(name + ": " + line);
  }
  return found;
}

// A deflated entry of size bytes of zeros, made without compressing them: a block of
// zeros repeated (each refers only to zeros before it), then an empty final block.
TZipEntry Zeros(const std::string& name, uint64_t size) {
  const uInt chunk = 1 << 20;
  const std::string zeros(chunk, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string block(chunk, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = chunk;
  z.next_out = reinterpret_cast<Bytef*>(block.data());
  z.avail_out = chunk;
  deflate(&z, Z_SYNC_FLUSH);
  block.resize(chunk - z.avail_out);
  deflateEnd(&z);
  TZipEntry entry{name, {}};
  uLong crc = crc32(0, nullptr, 0);
  const uLong chunkCrc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), chunk);
  for (uint64_t done = 0; done < size; done += chunk) {
    entry.Data += block;
    crc = crc32_combine(crc, chunkCrc, chunk);
  }
  entry.Data += std::string("\x03\x00", 2);
  entry.Deflated = TZipEntry::TDeflated{size, static_cast<uint32_t>(crc)};
  return entry;
}

// A .docx file of a one-paragraph body and further entries given as they are.
std::string DocxWith(std::vector<TZipEntry> extra) {
  std::vector<TZipEntry> entries;
  for (auto& [name, data] : Parts(MakeDocx({{"word/document.xml", DocumentXml("<w:p/>")}})))
    entries.push_back({name, data});
  for (TZipEntry& entry : extra)
    entries.push_back(std::move(entry));
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& entry : entries)
    pointers.push_back(&entry);
  return wordproc::WriteZip(pointers, "test.docx");
}

struct TRun {
  int Status = -1;
  std::string Err;
};

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Tmp());
    fs::create_directory(OutFolder());
  }

  std::string Tmp() const { return Folder.File("tmp"); }
  std::string OutFolder() const { return Folder.File("out"); }
  std::string Out(const std::string& name) const { return OutFolder() + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Folder.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs merivo with a temporary folder of the test's own and no terminal.
  TRun Merivo(const std::vector<std::string>& args) const {
    std::string command = "TMPDIR=" + Quote(Tmp()) + " " + Quote(MERIVO_COMMAND);
    for (const std::string& arg : args)
      command += " " + Quote(arg);
    const std::string errFile = Folder.File("stderr.txt");
    command += " </dev/null >/dev/null 2>" + Quote(errFile);
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errFile)};
  }

  std::vector<std::string> Listing(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // After a run: the output folder holds exactly the given files, the temporary folder
  // nothing, and no process of the run is left.
  void ExpectLeft(const std::vector<std::string>& outputs, const std::string& context) const {
    EXPECT_EQ(Listing(OutFolder()), outputs) << context;
    EXPECT_EQ(Listing(Tmp()), std::vector<std::string>{}) << context;
    EXPECT_EQ(ProcessesMentioning(Tmp()), std::vector<std::string>{}) << context;
  }

  // Runs a template that must be refused: exit 1, the message names the template and
  // the fault, nothing is written.
  void ExpectRefused(const std::string& templateFile, const std::string& fault,
                     const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args{"render", templateFile, "-o", Out("report.docx")};
    args.insert(args.end(), more.begin(), more.end());
    const TRun run = Merivo(args);
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(templateFile), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(fault), std::string::npos) << run.Err;
    ExpectLeft({}, templateFile);
  }

  test::TScratchFolder Folder;
};

TEST_F(HostileFiles, NestingDeeperThanTheReadersLimitIsRefused) {
  const int deep = 60000;
  struct Case {
    const char* What;
    std::string Run;  // the content of a w:r
  } cases[] = {
      {"picture",
       "<w:pict>" + Repeat("<v:group>", deep) + Repeat("</v:group>", deep) + "</w:pict>"},
      {"drawing",
       "<w:drawing>" + Repeat("<a:grpSp>", deep) + Repeat("</a:grpSp>", deep) + "</w:drawing>"},
      {"alternate content", "<mc:AlternateContent>" + Repeat("<mc:Choice>", deep) +
                                Repeat("</mc:Choice>", deep) + "</mc:AlternateContent>"},
      {"unknown elements in a run", Repeat("<w14:x>", 200000) + Repeat("</w14:x>", 200000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ExpectRefused(
        Write("deep.docx", MakeDocx({{"word/document.xml",
                                      DocumentXml("<w:p><w:r>" + c.Run + "</w:r></w:p>")}})),
        "nested too deeply");
  }
  const std::string form =
      Write("deep.json", "{\"class\": \"TDataModule\", \"name\": \"Report\", \"properties\": " +
                             Repeat("{\"a\": ", 100000) + "1" + Repeat("}", 100000) + "}");
  const TRun run = Merivo({"render", "--form", form, "-o", Out("report.docx")});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_NE(run.Err.find(form + ": the values are nested too deeply"), std::string::npos)
      << run.Err;
  ExpectLeft({}, "form");
}

TEST_F(HostileFiles, ZipBombsAreRefusedQuicklyOnWhatTheyReallyInflate) {
  const uint64_t mib = 1 << 20;
  struct Case {
    const char* What;
    std::vector<TZipEntry> Entries;
    std::string Fault;
  } cases[] = {
      {"one entry",
       {Zeros("word/media/a.bin", 1100 * mib)},
       "word/media/a.bin expands beyond 1 GiB"},
      {"many entries",
       {Zeros("word/media/a.bin", 900 * mib), Zeros("word/media/b.bin", 900 * mib),
        Zeros("word/media/c.bin", 900 * mib)},
       "its entries expand beyond 2 GiB in all"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.What);
    ExpectRefused(Write("bomb.docx", DocxWith(std::move(c.Entries))), c.Fault);
  }
}

TEST_F(HostileFiles, ReportOfManyIdenticalRowsOpensAgain) {
  const std::string row = "<w:tr><w:tc><w:p><w:r><w:t>#</w:t></w:r></w:p></w:tc></w:tr>";
  std::string table = "<w:tbl>" + row;
  table.replace(table.find('#'), 1, "&lt;#table:ROWS&gt;");
  table += row;
  table.replace(table.find('#'), 1, "TEXT");
  table += "</w:tbl><w:p/>";
  const std::string templateFile =
      Write("rows.docx", MakeDocx({{"word/document.xml", DocumentXml(table)}}));
  const std::string database = Folder.File("rows.db");
  ASSERT_EQ(std::system(("sqlite3 " + Quote(database) + " 'CREATE TABLE t(x)'").c_str()), 0);
  const TRun first = Merivo(
      {"render", templateFile, "-o", Out("first.docx"), "--db", database, "--dataset",
       "ROWS=WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
       "SELECT 'the same text in every row' AS TEXT FROM n"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  const std::string report = ReadFile(Out("first.docx"));
  const TRun again = Merivo({"render", Out("first.docx"), "-o", Out("again.docx")});
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(ReadFile(Out("first.docx")), report);
  ExpectLeft({"again.docx", "first.docx"}, "again");
}

TEST_F(HostileFiles, EntriesNamedOutsideTheDocumentAreDroppedWithAWarning) {
  const std::string templateFile =
      Write("names.docx", DocxWith({{"../../evil.sh", "echo owned"}, {"/etc/evil", "x"}}));
  const TRun run = Merivo({"render", templateFile, "-o", Out("report.docx")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("merivo: warning: "), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("../../evil.sh has a name that leads outside the document"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("/etc/evil has a name"), std::string::npos) << run.Err;
  const auto parts = Parts(ReadFile(Out("report.docx")));
  EXPECT_EQ(parts.count("../../evil.sh") + parts.count("/etc/evil"), 0u);
  EXPECT_EQ(parts.count("word/document.xml"), 1u);
  ExpectLeft({"report.docx"}, "names");

  fs::remove(Out("report.docx"));

  ExpectRefused(
      Write("case.docx", DocxWith({{"word/media/a.png", "1"}, {"word/media/A.png", "2"}})),
      "word/media/a.png and word/media/A.png, whose names differ only in letter case");
}

}  // namespace
}  // namespace merivo
