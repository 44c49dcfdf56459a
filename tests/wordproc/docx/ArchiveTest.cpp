/*
 * Checks the layers under a saved document: zip archives, XML loading, the package of parts,
 * format detection and file replacement. Most tests build an archive in memory with the Zip
 * helper, read it back with ReadZip and compare names and bytes; damaged or oversized input goes
 * through FailureOf, whose message must name the file and the fault. The ZipTools tests exchange
 * archives with command line tools instead, and they and the AtomicFile tests work in a temporary
 * folder made before each test and removed after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Deflate.h>
#include <merivo/wordproc/docx/FileFormat.h>
#include <merivo/wordproc/docx/OpcPackage.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/Warnings.h>
#include <merivo/wordproc/docx/Zip.h>
#include "DocxTestSupport.h"

namespace merivo::wordproc {
namespace {

using test::FailureOf;

// WriteZip takes pointers, which point into entries, so the vector has to stay unchanged until the
// call returns.
std::string Zip(const std::vector<TZipEntry>& entries) {
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& e : entries) {
    pointers.push_back(&e);
  }
  return WriteZip(pointers, "test.zip");
}

TEST(Zip, EntriesComeBackByteForByteInOrder) {
  // The explicit length 5 is needed because the data starts with a zero byte, at which a plain
  // literal would end.
  std::string binary("\0\x01\xff\r\n", 5);
  std::vector<TZipEntry> entries{
      {"[Content_Types].xml", "<Types/>"}, {"word/media/image1.png", binary}, {"a/empty.txt", ""}};
  std::vector<TZipEntry> back = ReadZip(Zip(entries), "x.docx");
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back[i].Name, entries[i].Name);
    EXPECT_EQ(back[i].Data, entries[i].Data);
  }
}

// A part of several pieces is compressed on worker threads: the pieces joined must be one
// stream that expands to the text, with its size and CRC, and the same text always gives
// the same bytes however it was added.
TEST(Zip, APartOfManyPiecesInflatesToItsText) {
  std::string text;
  // Grows to at least 7 * 524288 = 3670016 bytes, enough for several pieces. The multiplication
  // scatters the row numbers (7919, 15838, then 2944 for i = 13), so the text is not one repeated
  // row.
  for (int i = 0; text.size() < (size_t(7) << 19); ++i) {
    text += "<w:tr><w:tc><w:p><w:r><w:t>Row " + std::to_string(i * 7919 % 100003) +
            "</w:t></w:r></w:p></w:tc></w:tr>";
  }
  auto deflated = [&](size_t step) {
    TDeflater deflater("test.zip");
    // The last substr is cut at the end of the text, so step need not divide its size.
    for (size_t at = 0; at < text.size(); at += step) {
      deflater.Add(std::string_view(text).substr(at, step));
    }
    return deflater.Finish("word/document.xml");
  };
  // Compressed bytes: the data, then the pieces, which a part of several keeps apart.
  auto bytes = [](const TZipEntry& entry) {
    std::string all = entry.Data;
    for (const std::string& piece : entry.Deflated->Pieces) {
      all += piece;
    }
    return all;
  };
  const TZipEntry whole = deflated(text.size());
  // Fed in 48 uneven portions instead of one, so the adds do not line up with round block sizes;
  // the compressed bytes must not depend on that.
  const TZipEntry bits = deflated(77777);
  // Proves the text was large enough to be split; with one piece the comparisons below would say
  // nothing about joining.
  EXPECT_GT(whole.Deflated->Pieces.size(), 1u);
  EXPECT_EQ(bytes(bits), bytes(whole));
  EXPECT_LT(bytes(whole).size(), text.size() / 4);
  const std::vector<TZipEntry> back = ReadZip(Zip({whole}), "x.docx");
  ASSERT_EQ(back.size(), 1u);
  // A plain comparison inside EXPECT_TRUE, since EXPECT_EQ would print megabytes of text on a
  // mismatch.
  EXPECT_TRUE(back[0].Data == text);
}

// Parts compressed on several threads at once (a batch saving its reports) share the
// process's deflate threads: each comes out as it does alone. A part given up half-way
// leaves its pieces to no one.
TEST(Zip, PartsCompressedOnSeveralThreadsAtOnceComeOutAsAlone) {
  // The seed stands in every paragraph, so a piece that ended up in another thread's part would
  // change the result.
  auto textOf = [](int seed) {
    std::string text;
    for (int i = 0; text.size() < (size_t(5) << 19); ++i)
      text += "<w:p><w:r><w:t>" + std::to_string(seed) + "/" + std::to_string(i * 7919 % 100003) +
              "</w:t></w:r></w:p>";
    return text;
  };
  auto deflated = [](const std::string& text) {
    TDeflater deflater("test.zip");
    deflater.Add(text);
    return deflater.Finish("word/document.xml");
  };
  constexpr int kParts = 6;
  std::vector<std::string> texts;
  std::vector<TZipEntry> alone;
  // The reference results are made first, one after another, before any of the competing threads
  // start.
  for (int part = 0; part < kParts; ++part) {
    texts.push_back(textOf(part));
    alone.push_back(deflated(texts.back()));
  }
  // Sized in advance and not resized afterwards: each thread fills only its own element, so no
  // lock is needed. The optional leaves a slot empty until its thread has finished.
  std::vector<std::optional<TZipEntry>> together(kParts);
  std::vector<std::thread> threads;
  for (int part = 0; part < kParts; ++part) {
    // part is captured by value because the loop goes on changing it; the vectors are captured by
    // reference and outlive the threads, which are joined below.
    threads.emplace_back([&, part] {
      {
        // Destroyed at the end of the block without Finish, possibly while its pieces are still
        // being compressed. The same text is then compressed again and must come out untouched by
        // the leftovers.
        TDeflater abandoned("test.zip");
        abandoned.Add(texts[part]);
      }
      together[part] = deflated(texts[part]);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (int part = 0; part < kParts; ++part) {
    // Compares the list of pieces, so the places where the text was divided must agree too, not
    // just the joined bytes.
    EXPECT_EQ(together[part]->Deflated->Pieces, alone[part].Deflated->Pieces);
    EXPECT_EQ(together[part]->Deflated->Crc, alone[part].Deflated->Crc);
    const std::vector<TZipEntry> back = ReadZip(Zip({*together[part]}), "x.docx");
    EXPECT_TRUE(back.at(0).Data == texts[part]);
  }
}

TEST(Zip, BadArchivesAreRefusedNamingFileAndFault) {
  // The last cases derive from this archive: one loses its second half, one only its final 10
  // bytes, which cuts into the 22-byte record that ends a zip. The pair word/a.xml and word/A.xml
  // is refused because the names differ only in case.
  std::string good = Zip({{"word/document.xml", std::string(5000, 'x') + "<w:document/>"}});
  struct {
    std::string bytes;
    std::string fault;
  } cases[] = {
      {"", "empty"},
      {"<html>hello</html>", "not a zip"},
      {good.substr(0, good.size() / 2), "truncated"},
      {good.substr(0, good.size() - 10), "truncated"},
      {Zip({{"word/a.xml", "a"}, {"word/A.xml", "b"}}), "word/a.xml and word/A.xml"},
  };
  for (const auto& c : cases) {
    // The path is only a label for messages; the bytes come from memory and nothing is opened
    // there.
    std::string message = FailureOf([&] { ReadZip(c.bytes, "/tmp/in.docx"); });
    EXPECT_NE(message.find("/tmp/in.docx"), std::string::npos) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
  }
}

// An entry compressed by hand whose archive says it expands to declared bytes.
TZipEntry Lying(const std::string& name, const std::string& data, uint64_t declared) {
  TDeflater deflater("test.zip");
  deflater.Add(data);
  TZipEntry entry = deflater.Finish(name);
  // Changed after Finish, so the compressed stream and its checksum stay intact and only the
  // stated size is false.
  entry.Deflated->Size = declared;
  return entry;
}

TEST(Zip, LimitsCountTheBytesReallyInflated) {
  // At most 4096 bytes for one entry and 10000 for all together. Two entries of 4096 make 8192 and
  // pass; one of 4097 fails alone; three of 4000 each fit but add up to 12000 and fail together.
  const TZipLimits limits{4096, 10000};
  struct {
    std::vector<TZipEntry> entries;
    std::string fault;  // "" when the archive is read
  } cases[] = {
      {{{"a.bin", std::string(4096, 'a')}, {"b.bin", std::string(4096, 'b')}}, ""},
      // However well it compresses: no ratio is held against an entry.
      {{{"a.bin", std::string(4096, '\0')}}, ""},
      {{{"a.bin", std::string(4097, 'a')}}, "the entry a.bin expands beyond 4096 bytes (zip bomb)"},
      {{{"a.bin", std::string(4000, 'a')},
        {"b.bin", std::string(4000, 'b')},
        {"c.bin", std::string(4000, 'c')}},
       "its entries expand beyond 10000 bytes in all (zip bomb)"},
      // Refused for what the entry really holds, not for the size it claims.
      {{Lying("a.bin", std::string(100, 'a'), uint64_t(1) << 40)}, "the entry a.bin is truncated"},
  };
  for (const auto& c : cases) {
    // First way: the whole archive is expanded at once.
    const std::string message = FailureOf([&] { ReadZip(Zip(c.entries), "f.docx", limits); });
    // The same when the last entry is inflated only once it is read, in pieces.
    const TZipEntry& last = c.entries.back();
    std::string read;
    const std::string deferred = FailureOf([&] {
      // Second way: the last predicate picks the entry to leave unexpanded, so its bytes are
      // counted only when ReadInPieces runs. In the case of three entries, 8000 bytes are already
      // used before the third is read.
      const auto source = TZipSource::FromBytes(Zip(c.entries), "f.docx", limits);
      const std::vector<TZipEntry> entries = ReadZip(
          source, [](const std::string&) { return true; },
          [&](const std::string& name) { return name == last.Name; });
      // A deferred entry has no data of its own yet; Source and SourceIndex say where to fetch it.
      EXPECT_EQ(entries.back().Data, "");
      entries.back().Source->ReadInPieces(
          entries.back().SourceIndex,
          [&](const char* data, size_t size) { read.append(data, size); });
    });
    if (c.fault.empty()) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(deferred, "");
      // The pieces, appended in the order they arrive, must give the full content.
      EXPECT_EQ(read, last.Data);
    } else {
      EXPECT_NE(message.find("f.docx: " + c.fault), std::string::npos) << message;
      // Both calls run inside one FailureOf, so the fault may surface in either, but it must carry
      // the same text as in the first way.
      EXPECT_NE(deferred.find("f.docx: " + c.fault), std::string::npos) << deferred;
    }
  }
}

TEST(Zip, EntriesNamedOutsideTheDocumentAreLeftOutWithAWarning) {
  std::vector<std::string> warnings;
  // The handler refers to the local vector, so it has to be taken off again before the test
  // returns.
  SetWarningHandler([&](const std::string& message) { warnings.push_back(message); });
  // Four names are refused: those that climb out with a .. segment, start at the root or name a
  // drive. In word/..hidden the dots only begin a file name and are no segment of their own, so it
  // stays.
  const std::vector<TZipEntry> back = ReadZip(Zip({{"../evil.txt", "x"},
                                                   {"word/document.xml", "<w:document/>"},
                                                   {"/etc/evil", "x"},
                                                   {"word/../../evil", "x"},
                                                   {"C:/evil", "x"},
                                                   {"word/..hidden", "kept"}}),
                                              "f.docx");
  // Stands ahead of the first ASSERT, whose early return would otherwise leave a handler pointing
  // to a dead vector.
  SetWarningHandler(nullptr);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Name, "word/document.xml");
  EXPECT_EQ(back[1].Name, "word/..hidden");
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0],
            "the entry ../evil.txt has a name that leads outside the document; it was left out");
}

TEST(Zip, EntriesLeftInTheirArchiveAreCopiedAsTheyAre) {
  const std::string binary = std::string("\0\x01\xff", 3) + std::string(100000, 'z');
  const auto source =
      TZipSource::FromBytes(Zip({{"kept.xml", "<k/>"}, {"media/big.bin", binary}}), "in.docx");
  // The predicate selects the entries to expand. The other one comes back in its place in the
  // list, with a name, empty Data and a Source to read it from.
  std::vector<TZipEntry> entries =
      ReadZip(source, [](const std::string& name) { return name == "kept.xml"; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Data, "<k/>");
  EXPECT_FALSE(entries[0].Source);
  EXPECT_EQ(entries[1].Data, "");
  ASSERT_TRUE(entries[1].Source);
  EXPECT_EQ(source->Read(entries[1].SourceIndex), binary);
  // Writing the mixed list takes kept.xml from its Data and the big entry from the archive it was
  // left in.
  const std::vector<TZipEntry> copied = ReadZip(Zip(entries), "out.docx");
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1].Data, binary);
}

TEST(Zip, DamagedDataIsRefused) {
  // The varied numbers keep the compressed data long enough to reach well past the bytes changed
  // below.
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += std::to_string(i * 7919 % 1000) + " ";
  }
  std::string bytes = Zip({{"word/document.xml", text}});
  // Flip bytes in the middle of the compressed data: the checksum no longer matches.
  for (size_t i = 60; i < 80; ++i) {
    // The local header takes 30 bytes and the name 17, so offsets 60 to 79 lie beyond both. An XOR
    // with a mask other than zero is sure to change every byte.
    bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  }
  // Only the file name is checked, as the damage may show up while expanding or at the checksum.
  EXPECT_NE(FailureOf([&] { ReadZip(bytes, "f.docx"); }).find("f.docx"), std::string::npos);
}

// Archives that Info-ZIP's zip and unzip write and read: the format as other tools know it.
class ZipTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep apart test runs that share the temporary directory.
    FFolder = std::filesystem::temp_directory_path() /
              ("merivo-ziptools-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  // Runs command in the folder; its exit status.
  int Run(const std::string& command) const {
    // Zero means success. Through the && a failed cd also gives a nonzero status, and the command
    // does not run in the wrong folder.
    return std::system(
        ("cd '" + FFolder.string() + "' && " + command + " >/dev/null 2>&1").c_str());
  }
  std::filesystem::path FFolder;
};

TEST_F(ZipTools, UnzipTakesWhatIsWritten) {
  const std::string big = std::string("\0\x01\xff", 3) + std::string(100000, 'z');
  const auto source = TZipSource::FromBytes(Zip({{"media/big.bin", big}}), "in.docx");
  // Nothing is expanded here, so big.bin reaches out.zip straight from its source archive, next to
  // entries that are compressed fresh.
  std::vector<TZipEntry> entries = ReadZip(source, [](const std::string&) { return false; });
  entries.push_back({"word/document.xml", "<w:document/>"});
  // The name holds UTF-8 bytes beyond ASCII; unzip has to create the file under exactly these
  // bytes for the read below to find it.
  entries.push_back({"word/r\xc3\xa9sum\xc3\xa9.xml", "<r/>"});
  entries.push_back({"empty.txt", ""});
  WriteFileAtomically((FFolder / "out.zip").string(), Zip(entries));
  // The -t run checks the stored checksums without extracting; the extraction after it is asserted
  // because the reads depend on its files.
  EXPECT_EQ(Run("unzip -tqq out.zip"), 0);
  ASSERT_EQ(Run("unzip -qq out.zip -d x"), 0);
  EXPECT_TRUE(ReadWholeFile((FFolder / "x/media/big.bin").string()) == big);
  EXPECT_EQ(ReadWholeFile((FFolder / "x/word/document.xml").string()), "<w:document/>");
  EXPECT_EQ(ReadWholeFile((FFolder / "x/word/r\xc3\xa9sum\xc3\xa9.xml").string()), "<r/>");
}

TEST_F(ZipTools, ArchivesOfZipAreRead) {
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    text += "line " + std::to_string(i * 7919 % 10007) + "\n";
  }
  WriteFileAtomically((FFolder / "a.txt").string(), text);
  WriteFileAtomically((FFolder / "b.bin").string(), std::string("\0\x02\xfe", 3));
  // The same files in the forms zip can give them: compressed, stored as they are with -0, with
  // forced Zip64 fields, and streamed. An archive made from standard input names its entry "-".
  struct {
    std::string command;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      {"zip -q -X t.zip a.txt b.bin", {{"a.txt", text}, {"b.bin", std::string("\0\x02\xfe", 3)}}},
      {"zip -q -X -0 t.zip a.txt b.bin",
       {{"a.txt", text}, {"b.bin", std::string("\0\x02\xfe", 3)}}},
      // Zip64 sizes and offsets in extra fields.
      {"zip -q -X -fz t.zip a.txt", {{"a.txt", text}}},
      // From a pipe: sizes known only after the data (a data descriptor).
      {"cat a.txt | zip -q -X t.zip -", {{"-", text}}},
  };
  for (const auto& c : cases) {
    // zip updates an archive that already exists, so entries of the case before would remain in
    // it.
    std::filesystem::remove(FFolder / "t.zip");
    ASSERT_EQ(Run(c.command), 0) << c.command;
    const std::string path = (FFolder / "t.zip").string();
    std::vector<TZipEntry> back;
    const std::string message = FailureOf([&] {
      // Reads from the file on disk, unlike the tests above, whose archives are in memory.
      back = ReadZip(TZipSource::OpenFile(path, "t.zip"), [](const std::string&) { return true; });
    });
    ASSERT_EQ(message, "") << c.command;
    ASSERT_EQ(back.size(), c.entries.size()) << c.command;
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].Name, c.entries[i].first) << c.command;
      EXPECT_TRUE(back[i].Data == c.entries[i].second) << c.command << ": " << back[i].Name;
    }
  }
}

TEST(SafeXml, RefusesDoctypeAndEntitiesAndMalformedXml) {
  // Where the declaration stands ahead of the root, the message must say DOCTYPE. For one inside
  // or after the root only a refusal naming the document is required.
  struct {
    std::string xml;
    std::string fault;
  } cases[] = {
      {"<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d>&a;</d>", "DOCTYPE"},
      {"<?xml version=\"1.0\"?><!DOCTYPE d SYSTEM \"file:///etc/passwd\"><d/>", "DOCTYPE"},
      {"<d><e></d>", "malformed XML in word/document.xml"},
      {"", "malformed XML"},
      {"<d><!DOCTYPE x [<!ENTITY a \"b\">]></d>", "t.docx"},
      {"<d/><!ENTITY a \"b\">", "t.docx"},
  };
  for (const auto& c : cases) {
    // A new document for each case, so nothing parsed before can affect the result.
    pugi::xml_document doc;
    std::string message = FailureOf([&] { LoadXml(doc, c.xml, "t.docx", "word/document.xml"); });
    EXPECT_NE(message.find("t.docx"), std::string::npos) << c.xml << " -> " << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << c.xml << " -> " << message;
  }
}

// Whatever pieces a part's start arrives in, a DOCTYPE before its root is found, and
// nothing is found where none can stand.
TEST(SafeXml, FindsADoctypeBeforeTheRootElementInAnyPieces) {
  // ASCII text in characters of `unit` bytes, after a byte order mark when `mark`.
  auto wide = [](const std::string& text, size_t unit, bool bigEndian, bool mark) {
    std::string bytes;
    auto add = [&](uint32_t code) {
      // Places the low byte last for big endian and first for little endian: "<" (0x3C) in two
      // bytes becomes 00 3C or 3C 00.
      std::string character(unit, '\0');
      for (size_t i = 0; i < unit; ++i)
        character[bigEndian ? unit - 1 - i : i] = static_cast<char>((code >> (8 * i)) & 0xFF);
      bytes += character;
    };
    if (mark)
      add(0xFEFF);
    for (const char c : text)
      add(static_cast<unsigned char>(c));
    return bytes;
  };
  // Found covers any letter case and text in wide characters, even with no byte order mark. In the
  // second case "-- ->" does not close the comment, so the <d> in it is no root. Not found: after
  // a root, character data or other text has begun, inside an unclosed comment, or when the input
  // stops at "<!".
  const struct {
    std::string Start;
    bool Found;
  } cases[] = {
      {"<!DOCTYPE d><d/>", true},
      {"\xEF\xBB\xBF <?xml version=\"1.0\"?>\r\n<!-- <d> -- ->--><?pi ?><!doctype d>", true},
      {wide("<!DOCTYPE d>", 2, true, false), true},
      {wide("<?xml?><!DOCTYPE d>", 2, false, true), true},
      {wide("<!DOCTYPE d>", 4, true, false), true},
      {wide("<?xml?><!DOCTYPE d>", 4, false, false), true},
      {"<d><!DOCTYPE d></d>", false},
      {"<![CDATA[<!DOCTYPE d>]]>", false},
      {"text <!DOCTYPE d>", false},
      {"PK\x03\x04<!DOCTYPE d>", false},
      {"<!-- never ends <!DOCTYPE d>", false},
      {"<!", false},
  };
  for (const auto& c : cases) {
    // Single bytes split the keyword and every wide character; steps of 3 cut across characters of
    // 2 and 4 bytes; the last step gives everything at once.
    for (const size_t step : {size_t(1), size_t(3), c.Start.size()}) {
      TDoctypeWatch watch;
      for (size_t at = 0; at < c.Start.size(); at += step)
        watch.Add(c.Start.data() + at, std::min(step, c.Start.size() - at));
      EXPECT_EQ(watch.Found(), c.Found) << c.Start << " in pieces of " << step;
    }
  }
}

TEST(SafeXml, KeepsWhitespaceText) {
  pugi::xml_document doc;
  // pugixml by default drops text that is only whitespace, which here would lose the spaces of a
  // run.
  LoadXml(doc, "<w:t xml:space=\"preserve\">  </w:t>", "t.docx", "p");
  EXPECT_EQ(std::string(doc.document_element().text().get()), "  ");
  EXPECT_EQ(NodeXml(doc.document_element()), "<w:t xml:space=\"preserve\">  </w:t>");
}

const char* kTypes =
    "<?xml version=\"1.0\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"doc\"/></Types>";
// The line break and the blanks between the elements must not count as relationships: two are read
// from this.
const char* kDocRels =
    "<?xml version=\"1.0\"?>\n<Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">  "
    "<Relationship Id=\"rId1\" Type=\"t/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"t/link\" Target=\"http://x/\" TargetMode=\"External\"/>"
    "</Relationships>";

// The relationships point to styles.xml, which is not in the package; reading them does not
// require the target to exist.
TOpcPackage SamplePackage() {
  return TOpcPackage::FromZip({{"[Content_Types].xml", kTypes},
                               {"word/document.xml", "<w:document/>"},
                               {"word/_rels/document.xml.rels", kDocRels}},
                              "p.docx");
}

TEST(OpcPackage, ReadsRelationshipsAndKeepsPartsAsRead) {
  TOpcPackage package = SamplePackage();
  std::vector<TRelationship> rels = package.Relationships("word/document.xml");
  ASSERT_EQ(rels.size(), 2u);
  EXPECT_EQ(rels[0].Id, "rId1");
  EXPECT_EQ(rels[0].Target, "styles.xml");
  EXPECT_FALSE(rels[0].External);
  EXPECT_TRUE(rels[1].External);
  // A part with no relationships part gives an empty list, not an error.
  EXPECT_TRUE(package.Relationships("word/styles.xml").empty());
  // Parts are found whatever the case of their name.
  EXPECT_TRUE(package.Has("WORD/Document.XML"));
  // Compared with the original string: the content types are parsed, yet the stored bytes stay as
  // they came.
  EXPECT_EQ(package.Data(TOpcPackage::kContentTypesPart), kTypes);
  std::string released;
  package.ReleaseInPieces("word/document.xml",
                          [&](const char* data, size_t size) { released.append(data, size); });
  EXPECT_EQ(released, "<w:document/>");
  // Releasing hands the bytes over and leaves the part empty, so data needed later must be taken
  // before the release.
  EXPECT_EQ(package.Data("word/document.xml"), "");
}

TEST(OpcPackage, ResolvesTargetsAndRelationshipParts) {
  // Relative targets start from the folder of the part that refers to them: from word/,
  // "../customXml/item1.xml" goes up one level. A leading slash starts at the root of the package,
  // and an empty source name stands for the package itself.
  EXPECT_EQ(TOpcPackage::ResolveTarget("word/document.xml", "media/a.png"), "word/media/a.png");
  EXPECT_EQ(TOpcPackage::ResolveTarget("word/document.xml", "../customXml/item1.xml"),
            "customXml/item1.xml");
  EXPECT_EQ(TOpcPackage::ResolveTarget("word/document.xml", "/word/styles.xml"), "word/styles.xml");
  EXPECT_EQ(TOpcPackage::ResolveTarget("", "word/document.xml"), "word/document.xml");
  // The folder _rels goes in before the file name and .rels after it; with the empty name only
  // _rels/.rels is left.
  EXPECT_EQ(TOpcPackage::RelationshipsPart("word/document.xml"), "word/_rels/document.xml.rels");
  EXPECT_EQ(TOpcPackage::RelationshipsPart(""), "_rels/.rels");
}

// A readable zip is not enough: the content types part must be there and be well-formed, and the
// message tells which of the two failed.
TEST(OpcPackage, RefusesArchivesThatAreNoPackage) {
  EXPECT_NE(FailureOf([] {
              TOpcPackage::FromZip({{"a.txt", "a"}}, "z.docx");
            }).find("[Content_Types].xml"),
            std::string::npos);
  EXPECT_NE(FailureOf([] {
              TOpcPackage::FromZip({{"[Content_Types].xml", "<Types>"}}, "z.docx");
            }).find("malformed XML in [Content_Types].xml"),
            std::string::npos);
}

TEST(FileFormat, DetectsByContent) {
  EXPECT_EQ(DetectFormat(Zip({{"[Content_Types].xml", kTypes}})), TFileFormat::Docx);
  EXPECT_EQ(DetectFormat(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12)),
            TFileFormat::Doc);
  EXPECT_EQ(DetectFormat("{\\rtf1\\ansi hello}"), TFileFormat::Rtf);
  // Four leading bytes settle the answer and no archive is read, so Docx does not promise that the
  // file will open.
  EXPECT_EQ(DetectFormat(std::string("PK\x03\x04", 4)), TFileFormat::Docx);
  EXPECT_EQ(DetectFormat("plain"), TFileFormat::Unknown);
  EXPECT_EQ(DetectFormat(""), TFileFormat::Unknown);
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder =
        std::filesystem::temp_directory_path() /
        ("merivo-atomic-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  // Counts whatever lies directly in the folder, so a temporary file left behind would raise the
  // number.
  size_t FileCount() const {
    return std::distance(std::filesystem::directory_iterator(FFolder),
                         std::filesystem::directory_iterator());
  }
  std::filesystem::path FFolder;
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNothingElse) {
  std::string path = (FFolder / "out.docx").string();
  WriteFileAtomically(path, "old");
  WriteFileAtomically(path, "new content");
  EXPECT_EQ(ReadWholeFile(path), "new content");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(AtomicFile, FailedWriteKeepsTheOldFile) {
  std::string path = (FFolder / "out.docx").string();
  WriteFileAtomically(path, "old");
  EXPECT_THROW(ReplaceFileAtomically(path,
                                     [](const std::string& temp) {
                                       // The unnamed stream closes at the end of this statement,
                                       // so the half-written content is on disk before the throw.
                                       std::ofstream(temp) << "half";
                                       throw EOleException("converter failed");
                                     }),
               EOleException);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(FileCount(), 1u);
  // Bytes written as they are made: a failure halfway leaves the old file alone too.
  EXPECT_THROW(WriteFileAtomically(path,
                                   [](const TByteSink& write) {
                                     // Hands over 100000 bytes before failing, so the failure
                                     // comes after output has begun.
                                     write(std::string(100000, 'h'));
                                     throw EOleException("the source was changed meanwhile");
                                   }),
               EOleException);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(FileCount(), 1u);
  // Separate writes are joined in order, and the path still works after the two failed attempts.
  WriteFileAtomically(path, [](const TByteSink& write) {
    write("new ");
    write("content");
  });
  EXPECT_EQ(ReadWholeFile(path), "new content");
  std::string message =
      FailureOf([&] { WriteFileAtomically((FFolder / "no/such/dir.docx").string(), "x"); });
  EXPECT_NE(message.find("no/such/dir.docx"), std::string::npos) << message;
  // A file that does not exist is a failure too, not an empty string.
  EXPECT_NE(
      FailureOf([&] { ReadWholeFile((FFolder / "missing.docx").string()); }).find("missing.docx"),
      std::string::npos);
}

}  // namespace
}  // namespace merivo::wordproc
