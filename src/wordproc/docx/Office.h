#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>

namespace merivo::wordproc {

// The programs this layer hands documents to. Settings of the process, changed by the host.
struct MERIVO_EXPORT TOfficeSettings {
  // LibreOffice, for the formats other than .docx and for printing.
  std::string OfficeProgram = "soffice";
  // A shell command that prints a file, given to it as its last argument; when empty,
  // documents print through LibreOffice to the default printer.
  std::string PrintCommand;
  // The program that shows a document to the user; it gets the file as its argument.
  std::string ViewerCommand = "xdg-open";
  // How long one run of LibreOffice may take before it is stopped and the run fails.
  std::chrono::seconds OfficeTimeLimit{120};
  // Whether LibreOffice may fetch the images, OLE objects and frames a document links to
  // outside itself when it converts or prints it; otherwise the copy it gets has no such
  // links (the .docx files written keep them).
  bool OfficeFetchesLinks = false;
};

MERIVO_EXPORT TOfficeSettings& OfficeSettings();

// Converts a document with LibreOffice into the folder outFolder and returns the new file's
// path. format is LibreOffice's target ("docx", "pdf", "odt"). EOleException naming
// shownName (the file the user knows) when LibreOffice is missing or fails; formatName
// says what needed it (".doc files").
MERIVO_EXPORT std::string ConvertWithOffice(const std::string& path, const std::string& format,
                                            const std::string& outFolder,
                                            const std::string& formatName,
                                            const std::string& shownName);

// Converts several documents (of distinct names) with one start of LibreOffice into
// outFolder, on the calling thread's own LibreOffice profile. Returns for each path the new
// file's path, or "" when LibreOffice wrote none for it (LibreOffice says nothing of a
// single file it cannot convert). Its time limit is that of one run and 5 s per file.
// EOleException when LibreOffice is missing, is stopped, or fails with files unwritten.
MERIVO_EXPORT std::vector<std::string> ConvertManyWithOffice(const std::vector<std::string>& paths,
                                                             const std::string& format,
                                                             const std::string& outFolder,
                                                             const std::string& formatName);

// Prints a document file through the print command or LibreOffice.
MERIVO_EXPORT void PrintWithOffice(const std::string& path);

// Opens a document file in the viewer; EOleException naming the file when none starts.
MERIVO_EXPORT void ShowInViewer(const std::string& path);

// Kills every program this layer has running (LibreOffice with all it started, a print
// command) and removes the temporary folders of this layer. Async-signal-safe: a handler
// of SIGINT or SIGTERM may call it, and so may the main flow after the signal. A run it
// stops fails with a message saying so.
MERIVO_EXPORT void StopOfficeChildren();

// A new private folder under the temporary folder (of the calling thread, GetTempPath),
// removed with the object (and by StopOfficeChildren); its name carries the mark of the
// process (wordproc/docx/LeftFolders.h), so a later run removes it when the process was
// killed before it could.
class MERIVO_EXPORT TTempFolder {
 public:
  TTempFolder();
  // The same in the folder parent.
  explicit TTempFolder(const std::string& parent);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace merivo::wordproc
