/*
 * Builds .docx packages in memory, takes them apart again for comparison, and looks for running
 * processes through Linux's /proc. Body XML is wrapped by DocumentXml, put among the other parts
 * directly or by TitledParts, and zipped by MakeDocx; the resulting bytes can go to Read for the
 * model or to Parts for the raw XML. StoryTexts then flattens a model to strings. The process
 * helpers all rest on one scan, ProcessesMentioning, whose "pid: command line" strings
 * OfficesMentioning parses, so that format must stay in step. The functions share no state.
 */
#include "DocxTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <merivo/wordproc/docx/DocxReader.h>

namespace merivo::wordproc::test {

std::string Fixture(const std::string& name) {
  return std::string(MERIVO_DOCX_FIXTURES) + "/" + name;
}

std::unique_ptr<TDocument> Read(const std::string& bytes) {
  auto document = std::make_unique<TDocument>();
  ReadDocx(bytes, "in.docx", *document);
  return document;
}

std::string StoryText(const TBlockContainer& container) {
  std::string text;
  for (const auto& block : container.Blocks()) {
    if (const TParagraph* paragraph = block->AsParagraph()) {
      text += paragraph->Text();
      text += paragraph->EndsCell() ? '\x07' : '\r';
      continue;
    }
    // A block that is not a paragraph is taken to be a table without a check, so a third kind of
    // block would need a branch of its own here.
    for (const auto& row : block->AsTable()->Rows()) {
      for (const auto& cell : row->Cells()) {
        text += StoryText(*cell);
      }
      text += '\x07';
    }
  }
  return text;
}

std::vector<std::string> StoryTexts(const TDocument& document) {
  std::vector<std::string> texts{StoryText(document.Main())};
  for (const TShape* shape : document.Shapes()) {
    texts.push_back(StoryText(shape->Story()));
  }
  return texts;
}

std::map<std::string, std::string> Parts(const std::string& docx) {
  std::map<std::string, std::string> parts;
  for (TZipEntry& entry : ReadZip(docx, "test.docx")) {
    // If two entries have the same name, the later one replaces the earlier.
    parts[entry.Name] = std::move(entry.Data);
  }
  return parts;
}

// Brings its own _rels/.rels because the one MakeDocx would add points only to the main part,
// leaving docProps/core.xml without a relationship.
std::map<std::string, std::string> TitledParts(const std::string& body, const std::string& title) {
  const std::string package = "http://schemas.openxmlformats.org/package/2006/relationships";
  return {
      {"word/document.xml", DocumentXml(body)},
      {"_rels/.rels",
       "<Relationships xmlns=\"" + package +
           "\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
           "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" +
           package + "/metadata/core-properties\" Target=\"docProps/core.xml\"/></Relationships>"},
      {"docProps/core.xml",
       "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
       "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
           title + "</dc:title></cp:coreProperties>"}};
}

std::string MakeDocx(std::map<std::string, std::string> parts) {
  // try_emplace leaves a part that the caller gave untouched. These default types name only the
  // main document; any other .xml part counts as plain application/xml unless the test gives its
  // own list.
  parts.try_emplace("[Content_Types].xml",
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                    "</Types>");
  parts.try_emplace("_rels/.rels",
                    "<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/officeDocument\" "
                    "Target=\"word/document.xml\"/></Relationships>");
  std::vector<TZipEntry> entries;
  for (auto& [name, data] : parts) {
    entries.push_back({name, data});
  }
  // Pointers are taken only once entries is complete, since a push_back that reallocates would
  // leave earlier ones dangling.
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& entry : entries) {
    pointers.push_back(&entry);
  }
  return WriteZip(pointers, "test.docx");
}

size_t CountOf(const std::string& text, const std::string& pattern) {
  size_t count = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa". An
  // empty pattern matches at each position and at the end, giving the length plus one.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1)) {
    ++count;
  }
  return count;
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) {
    std::string copy = text;
    if (size_t at = copy.find('#'); at != std::string::npos) {
      // Copies 0, 1, 2 and 13 get 0, 7919, 15838 and 2944 (102947 % 100003). Only the first "#" of
      // a copy is replaced. The product fits a 32-bit int up to i = 271181.
      copy.replace(at, 1, std::to_string(i * 7919 % 100003));
    }
    result += copy;
  }
  return result;
}

// body goes in unescaped, so it must be well-formed XML; a prefix not declared here has to be
// declared within it.
std::string DocumentXml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
         "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
         "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
         "mc:Ignorable=\"w14\"><w:body>" +
         body + "</w:body></w:document>";
}

std::vector<std::string> ProcessesMentioning(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Process folders in /proc are named by their number; names with any other character are
    // skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string line = content.str();
    // The kernel separates arguments with NUL bytes; as spaces, they let text match across several
    // arguments. A process that ended since the listing reads as empty and so matches no non-empty
    // text.
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find(text) != std::string::npos) {
      found.push_back(name + ": " + line);
    }
  }
  return found;
}

std::vector<std::string> ProcessesLeftMentioning(const std::string& text,
                                                 std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::vector<std::string> found;
  // Any hit sets the count back to 0. The limit is checked only after a hit, so a run of empty
  // reads may finish past it, and even with nothing to find the ten reads take about 200 ms.
  for (int emptyReads = 0; emptyReads < 10;) {
    found = ProcessesMentioning(text);
    emptyReads = found.empty() ? emptyReads + 1 : 0;
    if (!found.empty() && std::chrono::steady_clock::now() > end)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return found;
}

std::vector<pid_t> OfficesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  for (const std::string& line : ProcessesMentioning(text)) {
    if (line.find("soffice.bin") != std::string::npos)
      found.push_back(std::stoi(line.substr(0, line.find(':'))));
  }
  return found;
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting makes the result comparable with an
  // expected list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace merivo::wordproc::test
