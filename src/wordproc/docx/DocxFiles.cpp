/*
 * Opens, saves, prints and shows documents by choosing between the .docx reader and writer and a
 * detour through LibreOffice. Opening goes by the file's content, saving and inserting by the
 * extension of its name. Each detour works on a .docx or a copy in a temporary folder, which has
 * to last until the converted file has been read or the printing call has returned.
 */
#include <merivo/wordproc/docx/DocxFiles.h>

#include <filesystem>

#include <merivo/framework/SysUtils.h>
#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/DocxReader.h>
#include <merivo/wordproc/docx/DocxWriter.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/FileFormat.h>
#include <merivo/wordproc/docx/HtmlReader.h>
#include <merivo/wordproc/docx/LinkedFiles.h>
#include <merivo/wordproc/docx/Office.h>
#include <merivo/wordproc/model/Document.h>

namespace merivo::wordproc {

namespace {

namespace fs = std::filesystem;

constexpr int kFormatDocument = 0;  // wdFormatDocument

// The dot is kept: "Report.PDF" gives ".pdf", and a name without an extension gives an empty
// string.
std::string LowerExtension(const std::string& path) {
  return LowerCase(fs::path(path).extension().string());
}

// Reads a document of another format, converted to .docx through LibreOffice. The copy
// gets the extension of its real format, whatever the original is called.
void ReadConverted(const std::string& path, TFileFormat format, TDocument& document) {
  // Open passes only Doc, Rtf and Odt, so whatever is left here is odt.
  const char* extension = format == TFileFormat::Doc   ? "doc"
                          : format == TFileFormat::Rtf ? "rtf"
                                                       : "odt";
  TTempFolder folder;
  const std::string copy = folder.Path() + "/document." + extension;
  WriteFileAtomically(copy, ReadWholeFile(path));
  const std::string converted = ConvertWithOffice(copy, "docx", folder.Path() + "/out",
                                                  std::string(".") + extension + " files", path);
  // Both paths are passed: the converted file to read, and the path the caller asked for.
  ReadDocxFile(converted, path, document);
}

}  // namespace

std::shared_ptr<TDocument> TDocxFiles::Open(const std::string& path) {
  // Enough of the file to tell its format.
  const TFileFormat format = DetectFormat(ReadFileStart(path, 128));
  auto document = std::make_shared<TDocument>();
  // Anything else, including content that is not recognised, goes to the .docx reader.
  if (format == TFileFormat::Doc || format == TFileFormat::Rtf || format == TFileFormat::Odt) {
    ReadConverted(path, format, *document);
  } else {
    ReadDocxFile(path, path, *document);
  }
  return document;
}

void TDocxFiles::Save(const TDocument& document, const std::string& path, int fileFormat) {
  const std::string extension = LowerExtension(path);
  // For these two the extension alone decides, and fileFormat is not looked at.
  if (extension == ".pdf" || extension == ".odt") {
    TTempFolder folder;
    // LibreOffice names its output after the input, so the temporary file takes the stem of the
    // target: "Report.pdf" is made from "Report.docx".
    const std::string source = folder.Path() + "/" + fs::path(path).stem().string() + ".docx";
    WriteFileAtomically(source, ForOffice(WriteDocx(document, path), path));
    const std::string converted = ConvertWithOffice(
        source, extension.substr(1), folder.Path() + "/out", extension + " files", path);
    // The target is first touched here, so an exception during the conversion leaves an existing
    // file as it was.
    WriteFileAtomically(path, ReadWholeFile(converted));
    return;
  }
  // Checked before anything is written, so a refused format does not disturb the target.
  if (fileFormat != kFormatDocument) {
    FailWrite(path, "the file format " + std::to_string(fileFormat) + " is not supported");
  }
  // A Word document, whatever the name: Office Open XML content.
  WriteFileAtomically(path, [&](const TByteSink& write) { WriteDocx(document, path, write); });
}

void TDocxFiles::Print(const TDocument& document) {
  TTempFolder folder;
  const std::string file = folder.Path() + "/Document.docx";
  WriteFileAtomically(file, ForOffice(WriteDocx(document, file), file));
  PrintWithOffice(file);
}

void TDocxFiles::Show(const TDocument& document) {
  // The viewer keeps the file after this returns, so its folder stays.
  std::string folder = (fs::temp_directory_path() / "merivo-view-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on folder holds the real name.
  if (!mkdtemp(folder.data())) {
    throw EOleException("Cannot create a folder for the document in " +
                        fs::temp_directory_path().string());
  }
  const std::string file = folder + "/Document.docx";
  WriteFileAtomically(file, [&](const TByteSink& write) { WriteDocx(document, file, write); });
  ShowInViewer(file);
}

std::shared_ptr<TFragment> TDocxFiles::ReadInsertion(const std::string& path, TDocument& into,
                                                     const TInsertionPlace& place) {
  // Unlike Open, this goes by the name alone; upper case is accepted, as in "PAGE.HTM".
  const std::string extension = LowerExtension(path);
  if (extension != ".html" && extension != ".htm")
    FailRead(path, "only HTML files (.html, .htm) can be inserted");
  return ReadHtmlFragment(ReadWholeFile(path), into, place);
}

// TDocxFiles adds no fields of its own, so one instance can serve every document.
void RegisterDocxWordApplication() {
  RegisterWordApplication(std::make_shared<TDocxFiles>());
}

}  // namespace merivo::wordproc
