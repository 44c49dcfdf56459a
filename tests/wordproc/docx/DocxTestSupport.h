#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc::test {

// The path of a fixture file.
std::string Fixture(const std::string& name);

// A document read from the bytes of a .docx file.
std::unique_ptr<TDocument> Read(const std::string& bytes);

// The characters of a story as the model counts them: "\r" after each paragraph, "\x07"
// at the end of each cell and row.
std::string StoryText(const TBlockContainer& container);

// The texts of every story of a document: the main story first, then each shape's.
std::vector<std::string> StoryTexts(const TDocument& document);

// The parts of a .docx file by name.
std::map<std::string, std::string> Parts(const std::string& docx);

// A .docx file made of the given parts; [Content_Types].xml and _rels/.rels are added
// when missing, so a test can give only word/document.xml.
std::string MakeDocx(std::map<std::string, std::string> parts);

// A main document part with the usual namespaces around the given body content.
std::string DocumentXml(const std::string& body);

// The parts of a document whose main part holds body and whose core properties give it
// title (both as XML text), for MakeDocx.
std::map<std::string, std::string> TitledParts(const std::string& body, const std::string& title);

// The processes whose command line mentions text (LibreOffice names its profile there).
std::vector<std::string> ProcessesMentioning(const std::string& text);

// The processes that still mention text once they are going: none is left when no read
// of ten in a row, 20 ms apart, finds one (a process that is between programs can be
// missing from one read); otherwise those of the last read, after limit.
std::vector<std::string> ProcessesLeftMentioning(const std::string& text,
                                                 std::chrono::milliseconds limit);

// The process ids of the LibreOffice processes (soffice.bin) whose command line mentions
// text.
std::vector<pid_t> OfficesMentioning(const std::string& text);

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::string& folder);

// text repeated, each copy's "#" replaced by its number (so that it does not compress
// like a zip bomb).
std::string Repeat(const std::string& text, int times);

// How often a text occurs in another.
size_t CountOf(const std::string& text, const std::string& pattern);

// The message of the EOleException that f raises, or "" when it raises none.
template <typename F>
std::string FailureOf(F f) {
  try {
    f();
  } catch (const EOleException& e) {
    return e.what();
  }
  return "";
}

}  // namespace merivo::wordproc::test
