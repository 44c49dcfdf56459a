// Templates, form files and values a hostile or unlucky user may hand the command: each is
// refused with a message naming the file, or made safe, and nothing is left behind: no
// output, no files in the temporary folder, no process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>

#include <merivo/wordproc/docx/Zip.h>
#include "CommandRun.h"
#include "DocxTestSupport.h"
#include "merivo/support/DocxWord.h"

namespace merivo {
namespace {

namespace fs = std::filesystem;
using wordproc::TZipEntry;
using wordproc::test::DocumentXml;
using wordproc::test::Listing;
using wordproc::test::MakeDocx;
using wordproc::test::Parts;
using wordproc::test::ProcessesLeftMentioning;
using wordproc::test::ProcessesMentioning;

using test::Quote;
using test::ReadFile;

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i)
    result += text;
  return result;
}

// A deflated entry of size bytes of zeros, made without compressing them: a block of
// zeros repeated (each refers only to zeros before it), then an empty final block.
TZipEntry Zeros(const std::string& name, uint64_t size) {
  const uInt chunk = 1 << 20;
  const std::string zeros(chunk, '\0');
  z_stream z{};
  // Window bits of -15 ask for raw deflate data without the zlib header and checksum, which is the
  // form a zip entry holds.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string block(chunk, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = chunk;
  z.next_out = reinterpret_cast<Bytef*>(block.data());
  z.avail_out = chunk;
  // The sync flush ends the output on a byte boundary without marking a last block, so copies of
  // it can be put one after another. Zeros shrink so far that the 1 MiB buffer takes the whole
  // output in one call.
  deflate(&z, Z_SYNC_FLUSH);
  block.resize(chunk - z.avail_out);
  deflateEnd(&z);
  TZipEntry entry{name, {}};
  uLong crc = crc32(0, nullptr, 0);
  const uLong chunkCrc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), chunk);
  // Works in whole chunks, so size must be a multiple of 1 MiB: 1100 MiB takes 1100 rounds, while
  // a size in between would give more zeros than the size stated in the entry.
  for (uint64_t done = 0; done < size; done += chunk) {
    entry.Data += block;
    // Computes the checksum of the joined data from the two checksums and the length of the second
    // part, without going over the zeros again.
    crc = crc32_combine(crc, chunkCrc, chunk);
  }
  // The length is given because the text ends in a zero byte, which a plain literal would lose.
  entry.Data += std::string("\x03\x00", 2);
  entry.Deflated = TZipEntry::TDeflated{size, static_cast<uint32_t>(crc)};
  return entry;
}

// A .docx file of a one-paragraph body and further entries given as they are.
std::string DocxWith(std::vector<TZipEntry> extra) {
  std::vector<TZipEntry> entries;
  // A document made by MakeDocx is taken apart again to get its standard parts, which then stand
  // before the extra entries.
  for (auto& [name, data] : Parts(MakeDocx({{"word/document.xml", DocumentXml("<w:p/>")}})))
    entries.push_back({name, data});
  for (TZipEntry& entry : extra)
    entries.push_back(std::move(entry));
  // Pointers are taken once the vector is complete; a later push_back could move the entries and
  // leave the pointers dangling.
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& entry : entries)
    pointers.push_back(&entry);
  return wordproc::WriteZip(pointers, "test.docx");
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(Tmp());
    fs::create_directory(OutFolder());
  }

  std::string Tmp() const { return Folder.File("tmp"); }
  std::string OutFolder() const { return Folder.File("out"); }
  std::string Out(const std::string& name) const { return OutFolder() + "/" + name; }
  // The stream is a temporary that closes at the end of its statement, so the file is complete on
  // return. A name used before is overwritten, which the loops over cases rely on.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Folder.File(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs merivo with a temporary folder of the test's own and no terminal, after the shell
  // commands of setup.
  test::TRun Merivo(const std::vector<std::string>& args, const std::string& setup = "") const {
    // The assignment follows setup directly, so setup has to end with a separator, as "ulimit -v
    // 400000; " does.
    return test::Merivo(args, Folder, "/dev/null", setup + "TMPDIR=" + Quote(Tmp()));
  }

  // After a run: the output folder holds exactly the given files, the temporary folder
  // nothing, and no process of the run is left.
  void ExpectLeft(const std::vector<std::string>& outputs, const std::string& context) const {
    // The lists are compared element by element, so callers give the names in alphabetical order.
    EXPECT_EQ(Listing(OutFolder()), outputs) << context;
    EXPECT_EQ(Listing(Tmp()), std::vector<std::string>{}) << context;
    EXPECT_EQ(ProcessesMentioning(Tmp()), std::vector<std::string>{}) << context;
  }

  // Starts a render of the template, which LibreOffice converts, and returns once
  // LibreOffice runs (its profile lies in the temporary folder); -1 when it does not.
  pid_t StartConverting(const std::string& templateFile) const {
    const std::string command =
        "TMPDIR=" + Quote(Tmp()) + " exec " +
        test::MerivoCommandLine({"render", templateFile, "-o", Out("report.docx"), "-q"}) +
        " </dev/null >/dev/null 2>/dev/null";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      return -1;
    // Seen once is enough: a LibreOffice between its programs can be missing from a read.
    for (int i = 0; i < 3000; ++i) {
      if (!ProcessesMentioning("-env:UserInstallation=file://" + Tmp()).empty())
        return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  // Runs a template that must be refused: exit 1, the message names the template and
  // the fault, nothing is written.
  void ExpectRefused(const std::string& templateFile, const std::string& fault) const {
    // The output folder must be empty beforehand, as the last check expects no file in it; a test
    // that has already made a report removes it first.
    const test::TRun run = Merivo({"render", templateFile, "-o", Out("report.docx")});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find(templateFile), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(fault), std::string::npos) << run.Err;
    ExpectLeft({}, templateFile);
  }

  // The text of a PDF file.
  std::string PdfText(const std::string& pdf) const {
    // The text file lies outside the out and tmp folders, so it does not disturb ExpectLeft.
    const std::string text = Folder.File("pdf.txt");
    EXPECT_EQ(std::system(("pdftotext " + Quote(pdf) + " " + Quote(text)).c_str()), 0);
    return ReadFile(text);
  }

  test::TScratchFolder Folder;
};

TEST_F(HostileFiles, NestingDeeperThanTheReadersLimitIsRefused) {
  // Opening and closing tags come in equal numbers, so the XML is well-formed and its depth is the
  // one thing to refuse.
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
  // Form files: nested too deeply, and a number no double holds (found by the fuzzer).
  const std::pair<std::string, std::string> forms[] = {
      {"{\"class\": \"TDataModule\", \"name\": \"Report\", \"properties\": " +
           Repeat("{\"a\": ", 100000) + "1" + Repeat("}", 100000) + "}",
       ": the values are nested too deeply"},
      {"{\"class\": 979999999e99999}", ": malformed JSON ("},
  };
  for (const auto& [text, fault] : forms) {
    const std::string form = Write("bad.json", text);
    const test::TRun run = Merivo({"render", "--form", form, "-o", Out("report.docx")});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Err.find("merivo: " + form + fault), std::string::npos) << run.Err;
    ExpectLeft({}, "form");
  }
}

// A DOCTYPE is refused in every XML part, also in one the report only copies (LibreOffice
// would expand a billion laughs in word/styles.xml, or fetch an external DTD), whatever
// stands before it and in whatever encoding; a part that is no XML (an imported HTML
// chunk) may begin with one.
TEST_F(HostileFiles, ADoctypeInAnyXmlPartIsRefused) {
  const std::string laughs =
      "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:style>&lol2;</w:style></w:styles>";
  auto utf16 = [](const std::string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text)
      bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  const struct {
    const char* Part;
    std::string Bytes;
  } cases[] = {
      {"word/styles.xml", "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<!-- styles -->" + laughs},
      {"customXml/item1.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + laughs, false)},
      {"customXml/item2.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + laughs, true)},
      {"word/settings.xml", "\xEF\xBB\xBF<!DOCTYPE s SYSTEM \"http://example.com/s.dtd\"><s/>"},
      {"word/_rels/unused.xml.rels", "<?pi x?>\n<!doctype r []><Relationships/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Part);
    ExpectRefused(
        Write("doctype.docx", DocxWith({{c.Part, c.Bytes}})),
        std::string(c.Part) + " holds a DOCTYPE or entity declarations, which are refused");
  }
  const std::string html = "<!DOCTYPE html><html><body><p>Imported</p></body></html>";
  const std::string chunk = Write("chunk.docx", DocxWith({{"word/chunk.htm", html}}));
  const test::TRun run = Merivo({"render", chunk, "-o", Out("report.docx")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Parts(ReadFile(Out("report.docx")))["word/chunk.htm"], html);
}

TEST_F(HostileFiles, ZipBombsAreRefusedQuicklyOnWhatTheyReallyInflate) {
  // The single entry of 1100 MiB passes the 1024 MiB allowed for one. In the second case each
  // entry of 900 MiB is allowed by itself and two make 1800 MiB, but the third brings the sum to
  // 2700 MiB, over the 2048 MiB for all. On disk the files stay at a few MiB, as deflate packs
  // zeros about a thousand to one.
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
    // The entries are moved out to avoid copying them, which is why the loop takes its cases by
    // non-const reference; a case cannot be used twice.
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
  // The query makes its own 30000 rows and reads nothing from t; the table is there to have a
  // database file to open.
  const std::string database = Folder.File("rows.db");
  ASSERT_EQ(std::system(("sqlite3 " + Quote(database) + " 'CREATE TABLE t(x)'").c_str()), 0);
  const test::TRun first = Merivo(
      {"render", templateFile, "-o", Out("first.docx"), "--db", database, "--dataset",
       "ROWS=WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
       "SELECT 'the same text in every row' AS TEXT FROM n"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  // Kept to show that the second run, which takes this report as its template, leaves its input as
  // it was.
  const std::string report = ReadFile(Out("first.docx"));
  const test::TRun again = Merivo({"render", Out("first.docx"), "-o", Out("again.docx")});
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(ReadFile(Out("first.docx")), report);
  ExpectLeft({"again.docx", "first.docx"}, "again");
}

TEST_F(HostileFiles, EntriesNamedOutsideTheDocumentAreDroppedWithAWarning) {
  // One name climbs out with "..", the other is an absolute path; unpacked as they stand, both
  // would land outside the target folder.
  const std::string templateFile =
      Write("names.docx", DocxWith({{"../../evil.sh", "echo owned"}, {"/etc/evil", "x"}}));
  const test::TRun run = Merivo({"render", templateFile, "-o", Out("report.docx")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("merivo: warning: the entry ../../evil.sh has a name that leads "
                         "outside the document; it was left out"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("/etc/evil has a name"), std::string::npos) << run.Err;
  // The names must be gone from the written file too, as a warning alone would not show that,
  // while the document itself stays.
  const auto parts = Parts(ReadFile(Out("report.docx")));
  EXPECT_EQ(parts.count("../../evil.sh") + parts.count("/etc/evil"), 0u);
  EXPECT_EQ(parts.count("word/document.xml"), 1u);
  ExpectLeft({"report.docx"}, "names");

  // ExpectRefused below expects an empty output folder.
  fs::remove(Out("report.docx"));

  // On a file system that ignores letter case the two names would mean one file, so here the
  // template is refused and not merely trimmed.
  ExpectRefused(
      Write("case.docx", DocxWith({{"word/media/a.png", "1"}, {"word/media/A.png", "2"}})),
      "word/media/a.png and word/media/A.png, whose names differ only in letter case");
}

TEST_F(HostileFiles, CharactersXmlDoesNotAllowAreLeftOutOfTheReport) {
  // In the template: a text with U+FFFF and a control character given as references, and an
  // attribute with U+FFFE; in the value: U+FFFE, U+FFFF, a control character and a lone
  // surrogate.
  const std::string templateFile =
      Write("chars.docx",
            MakeDocx({{"word/document.xml",
                       DocumentXml("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"a&#xFFFE;b\"/>"
                                   "<w:r><w:t>Dear&#xFFFF;&#x1; &lt;#Name&gt;, welcome</w:t></w:r>"
                                   "<w:bookmarkEnd w:id=\"0\"/></w:p>")}}));
  // The lone surrogate is written as three bytes that valid UTF-8 does not allow, so the value is
  // bad text already before it reaches the XML.
  const std::string value = "Ada\xEF\xBF\xBE\xEF\xBF\xBF\x02\xED\xA0\x80 Lovelace";
  // The PDF run shows that the document still converts once the characters are gone.
  for (const char* name : {"report.docx", "report.pdf"}) {
    const test::TRun run =
        Merivo({"render", templateFile, "-o", Out(name), "--set", "Name=" + value});
    ASSERT_EQ(run.Status, 0) << run.Err;
  }
  const std::string xml = Parts(ReadFile(Out("report.docx")))["word/document.xml"];
  // The last two entries look for character references, the other way in which a forbidden
  // character could get into the XML.
  for (const char* banned :
       {"\xEF\xBF\xBE", "\xEF\xBF\xBF", "\x01", "\x02", "\xED\xA0", "&#x", "&#1"}) {
    EXPECT_EQ(xml.find(banned), std::string::npos) << xml;
  }
  // The match spans the end of the value and the template text after it, so nothing more than the
  // bad characters was dropped there.
  EXPECT_NE(xml.find("Lovelace, welcome"), std::string::npos) << xml;
  EXPECT_NE(PdfText(Out("report.pdf")).find("welcome"), std::string::npos);
  ExpectLeft({"report.docx", "report.pdf"}, "characters");
}

TEST_F(HostileFiles, LinkedImagesAreNotFetchedIntoThePdf) {
  // A 1x1 picture beside the template, linked from it by its path.
  const std::string png(
      "\211\120\116\107\015\012\032\012\000\000\000\015\111\110\104\122\000\000\000\001"
      "\000\000\000\001\010\002\000\000\000\220\167\123\336\000\000\000\014\111\104\101"
      "\124\170\234\143\370\317\300\000\000\003\001\001\000\311\376\222\357\000\000\000"
      "\000\111\105\116\104\256\102\140\202",
      69);
  // The picture exists and lies where the link points, so its absence from the PDF cannot come
  // from a file that was not found.
  const std::string secret = Write("secret.png", png);
  // The picture is named with r:link and not r:embed, so its bytes are not in the document and
  // would have to be read through relationship rId9.
  const std::string drawing =
      "<w:p><w:r><w:t>Picture:</w:t></w:r><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" "
      "cy=\"914400\"/><wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
      "<pic:cNvPr id=\"1\" name=\"secret.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
      "<a:blip r:link=\"rId9\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>"
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
  // TargetMode External marks the target as lying outside the package. The same text is searched
  // for in the report below, so the link must come through unchanged.
  const std::string link =
      "<Relationship Id=\"rId9\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"file://" +
      secret + "\" TargetMode=\"External\"/>";
  const std::string templateFile =
      Write("linked.docx",
            MakeDocx({{"word/document.xml", DocumentXml(drawing)},
                      {"word/_rels/document.xml.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "relationships\">" +
                           link + "</Relationships>"}}));
  for (const char* name : {"report.docx", "report.pdf"}) {
    const test::TRun run = Merivo({"render", templateFile, "-o", Out(name)});
    ASSERT_EQ(run.Status, 0) << run.Err;
  }
  EXPECT_NE(Parts(ReadFile(Out("report.docx")))["word/_rels/document.xml.rels"].find(link),
            std::string::npos);
  const std::string images = Folder.File("images.txt");
  ASSERT_EQ(
      std::system(("pdfimages -list " + Quote(Out("report.pdf")) + " >" + Quote(images)).c_str()),
      0);
  // pdfimages -list prints a line for each picture with its type in a column, so a fetched picture
  // would show as the word image between spaces.
  EXPECT_EQ(ReadFile(images).find(" image "), std::string::npos) << ReadFile(images);
  // The text beside the picture has to arrive; otherwise an empty PDF would pass the check above.
  EXPECT_NE(PdfText(Out("report.pdf")).find("Picture:"), std::string::npos);
  ExpectLeft({"report.docx", "report.pdf"}, "linked");
}

TEST_F(HostileFiles, LibreOfficeFailureNamesTheTemplateWithoutItsNoise) {
  // The group is not closed and the file holds nothing else, so LibreOffice cannot load it.
  const std::string templateFile = Write("broken.rtf", "{\\rtf1");
  const test::TRun run = Merivo({"render", templateFile, "-o", Out("report.docx")});
  EXPECT_EQ(run.Status, 1) << run.Err;
  // The whole error output is compared, so one further line from LibreOffice would fail the test.
  EXPECT_EQ(run.Err, "merivo: Cannot convert " + templateFile +
                         " to docx with LibreOffice: Error: source file could not be loaded\n");
  ExpectLeft({}, "broken");
}

TEST_F(HostileFiles, RunningOutOfMemorySaysSo) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
  const std::string database = Folder.File("rows.db");
  ASSERT_EQ(std::system(("sqlite3 " + Quote(database) + " 'CREATE TABLE t(x)'").c_str()), 0);
  const test::TRun run = Merivo(
      {"render", Write("letter.docx", MakeDocx({{"word/document.xml", DocumentXml("<w:p/>")}})),
       "-o", Out("report.docx"), "--db", database, "--dataset",
       "ROWS=WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) "
       "SELECT 'the same text in every row' AS TEXT FROM n"},
      "ulimit -v 400000; ");
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Err, "merivo: dataset ROWS: out of memory while reading its rows\n");
  ExpectLeft({}, "memory");
}

// A template that LibreOffice takes minutes to convert.
std::string SlowTemplate() {
  std::string rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 400000; ++i)
    rtf += i % 3 ? "alpha " : "beta ";
  return rtf + "}";
}

TEST_F(HostileFiles, StoppedRunTakesLibreOfficeWithIt) {
  const std::string templateFile = Write("slow.rtf", SlowTemplate());
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t pid = StartConverting(templateFile);
    ASSERT_GT(pid, 0);
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    ExpectLeft({}, "signal");
  }
}

// SIGKILL runs no handler: LibreOffice goes with the command all the same, and the next
// run removes the folders the killed one left.
TEST_F(HostileFiles, KilledRunTakesLibreOfficeWithItAndTheNextRunItsFolders) {
  const pid_t pid = StartConverting(Write("slow.rtf", SlowTemplate()));
  ASSERT_GT(pid, 0);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // LibreOffice takes minutes for this template: within seconds it is gone only because
  // it went with the command.
  const std::vector<std::string> left = ProcessesLeftMentioning(Tmp(), std::chrono::seconds(20));
  EXPECT_EQ(left, std::vector<std::string>{});
  for (const std::string& process : left)  // "pid: command line"
    kill(std::stoi(process), SIGKILL);
  EXPECT_FALSE(Listing(Tmp()).empty());

  const test::TRun run = Merivo(
      {"render", Write("small.docx", MakeDocx({{"word/document.xml", DocumentXml("<w:p/>")}})),
       "-o", Out("small.docx")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  ExpectLeft({"small.docx"}, "the next run");
}

}  // namespace
}  // namespace merivo
