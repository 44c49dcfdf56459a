// What the fuzz targets of the .docx reader share: a package around a main document part,
// and the round trip every input that is read must survive, the model's checks passed
// after the read, after each edit and after reading it back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/DocumentFiles.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/DefaultPackage.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/model/Document.h>
#include <merivo/wordproc/model/Verify.h>

namespace merivo::fuzz {

inline std::string AsDocx(const std::string& documentXml) {
  std::vector<wordproc::TZipEntry> entries = wordproc::DefaultPackage().Entries();
  std::vector<const wordproc::TZipEntry*> pointers;
  for (wordproc::TZipEntry& entry : entries) {
    if (entry.Name == wordproc::kMainPart) {
      entry.Data = documentXml;
    }
    pointers.push_back(&entry);
  }
  return wordproc::WriteZip(pointers, "fuzz.docx");
}

// Whether text holds only characters XML 1.0 allows, none of them as a reference.
inline bool HoldsOnlyXmlChars(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
        (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
         static_cast<unsigned char>(text[i + 2]) >= 0xBE) ||
        (c == 0xED && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xA0)) {
      return false;
    }
  }
  return true;
}

// A fault the model's checks find stops the run as a crash, with the fault on standard error.
inline void Check(const wordproc::TDocument& document, const char* after) {
  const std::vector<std::string> faults = wordproc::Verify(document);
  if (!faults.empty()) {
    std::fprintf(stderr, "after %s: %s\n", after, faults.front().c_str());
    __builtin_trap();
  }
}

// Hands the document read to Documents.Open.
class TFuzzFiles : public wordproc::IDocumentFiles {
 public:
  explicit TFuzzFiles(std::shared_ptr<wordproc::TDocument> document)
      : FDocument(std::move(document)) {}
  std::shared_ptr<wordproc::TDocument> Open(const std::string&) override { return FDocument; }
  void Save(const wordproc::TDocument&, const std::string&, int) override {}
  void Print(const wordproc::TDocument&) override {}
  void Show(const wordproc::TDocument&) override {}

 private:
  std::shared_ptr<wordproc::TDocument> FDocument;
};

// Edits of the kinds a report makes, through automation, at places the size of the story
// gives: a replacement of every "e", text typed in the middle, a span deleted, a table
// added. A call may be refused; the document must stay sound either way.
inline void Edit(const std::shared_ptr<wordproc::TDocument>& document) {
  const OleVariant word = wordproc::CreateWordApplication(std::make_shared<TFuzzFiles>(document));
  const OleVariant doc = word.Get("Documents").Call("Open", {"/fuzz.docx"});
  const OleVariant selection = word.Get("Selection");
  auto select = [&](int64_t start, int64_t end) {
    selection.Put("Start", start);
    selection.Put("End", end);
  };
  const int64_t length = doc.Get("Content").Get("End").AsInteger();
  auto attempt = [&](const char* edit, auto action) {
    try {
      action();
    } catch (const EOleException&) {
    }
    Check(*document, edit);
  };
  attempt("a replacement", [&] {
    select(0, 0);
    selection.Get("Find").Call("Execute",
                               {"e", false, false, false, false, false, true, 1, false, "<#E>", 2});
  });
  attempt("typing", [&] {
    select(length / 2, length / 2);
    selection.Call("TypeText", {"typed\rtext"});
  });
  attempt("a deletion", [&] {
    select(length / 3, length / 2);
    selection.Call("Delete", {1, 1});
  });
  attempt("a table", [&] {
    select(length / 4, length / 4);
    doc.Get("Tables").Call("Add", {selection.Get("Range"), 1, 2});
    selection.Call("TypeText", {"cell"});
    selection.Call("MoveRight", {12, 1, 0});
  });
}

// Reads the file; one that is read must be sound, stay sound through edits, be written,
// hold only XML characters in its main part, and read again as a sound document.
inline void ReadWriteRead(const std::string& bytes) {
  auto document = std::make_shared<wordproc::TDocument>();
  try {
    wordproc::ReadDocx(bytes, "fuzz.docx", *document);
  } catch (const EOleException&) {
    return;
  }
  Check(*document, "the read");
  const std::string read = wordproc::WriteDocx(*document, "fuzz.docx");
  Edit(document);
  const std::string written = wordproc::WriteDocx(*document, "fuzz.docx");
  for (const std::string& file : {read, written}) {
    for (const wordproc::TZipEntry& entry : wordproc::ReadZip(file, "fuzz.docx")) {
      if (entry.Name == wordproc::kMainPart && !HoldsOnlyXmlChars(entry.Data)) {
        __builtin_trap();
      }
    }
    wordproc::TDocument again;
    wordproc::ReadDocx(file, "fuzz.docx", again);
    Check(again, "reading back");
  }
}

}  // namespace merivo::fuzz
