#pragma once

#include <string>

namespace merivo::wordproc {

// The programs this layer hands documents to. Settings of the process, changed by the host.
struct TOfficeSettings {
  // LibreOffice, for the formats other than .docx and for printing.
  std::string OfficeProgram = "soffice";
  // A shell command that prints a file, given to it as its last argument; when empty,
  // documents print through LibreOffice to the default printer.
  std::string PrintCommand;
  // The program that shows a document to the user; it gets the file as its argument.
  std::string ViewerCommand = "xdg-open";
};

TOfficeSettings& OfficeSettings();

// Converts a document with LibreOffice into the folder outFolder and returns the new file's
// path. format is LibreOffice's target ("docx", "pdf", "odt"). EOleException naming
// shownName (the file the user knows) when LibreOffice is missing or fails; formatName
// says what needed it (".doc files").
std::string ConvertWithOffice(const std::string& path, const std::string& format,
                              const std::string& outFolder, const std::string& formatName,
                              const std::string& shownName);

// Prints a document file through the print command or LibreOffice.
void PrintWithOffice(const std::string& path);

// Opens a document file in the viewer; EOleException naming the file when none starts.
void ShowInViewer(const std::string& path);

// A new private folder under the temporary folder, removed with the object.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace merivo::wordproc
