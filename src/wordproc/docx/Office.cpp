#include "wordproc/docx/Office.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "merivo/host/OleVariant.h"
#include "wordproc/docx/Process.h"

namespace merivo::wordproc {

namespace {

namespace fs = std::filesystem;

// LibreOffice hands work to an instance already running on the same profile; a profile of
// this process's own keeps its conversions apart from a desktop session and other runs.
const std::string& ProfileUrl() {
  static TTempFolder profile;
  static const std::string url = "file://" + profile.Path();
  return url;
}

std::string Tail(const std::string& output) {
  const size_t keep = 2000;
  std::string text = output.size() > keep ? output.substr(output.size() - keep) : output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

TProcessResult RunOffice(std::vector<std::string> args, const std::string& path,
                         const std::string& needed) {
  const TOfficeSettings& settings = OfficeSettings();
  args.insert(args.begin(), {settings.OfficeProgram, "-env:UserInstallation=" + ProfileUrl(),
                             "--headless", "--norestore", "--nologo"});
  TProcessResult result;
  if (!RunProcess(args, result)) {
    throw EOleException("Cannot process " + path + ": LibreOffice is needed for " + needed +
                        " and is not installed (" + settings.OfficeProgram + " not found)");
  }
  return result;
}

// The export filter of a target format, named so that any text document converts.
std::string Filter(const std::string& format) {
  if (format == "docx") {
    return "docx:MS Word 2007 XML";
  }
  if (format == "pdf") {
    return "pdf:writer_pdf_Export";
  }
  if (format == "odt") {
    return "odt:writer8";
  }
  return format;
}

}  // namespace

TOfficeSettings& OfficeSettings() {
  static TOfficeSettings settings;
  return settings;
}

TTempFolder::TTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "merivo-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw EOleException("Cannot create a temporary folder in " +
                        fs::temp_directory_path().string());
  }
  FPath = pattern;
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  fs::remove_all(FPath, ignored);
}

std::string ConvertWithOffice(const std::string& path, const std::string& format,
                              const std::string& outFolder, const std::string& formatName,
                              const std::string& shownName) {
  TProcessResult result = RunOffice({"--convert-to", Filter(format), "--outdir", outFolder, path},
                                    shownName, formatName);
  const fs::path converted = fs::path(outFolder) / fs::path(path).stem().concat("." + format);
  std::error_code error;
  if (result.ExitCode != 0 || !fs::exists(converted, error) ||
      fs::file_size(converted, error) == 0) {
    throw EOleException(
        "Cannot convert " + path + " to " + format + " with LibreOffice: " +
        (Tail(result.Output).empty() ? "no output was written" : Tail(result.Output)));
  }
  return converted.string();
}

void PrintWithOffice(const std::string& path) {
  const TOfficeSettings& settings = OfficeSettings();
  TProcessResult result;
  if (!settings.PrintCommand.empty()) {
    // The file goes in as a positional parameter, never as part of the command text.
    if (!RunProcess({"/bin/sh", "-c", settings.PrintCommand + " \"$1\"", "merivo-print", path},
                    result) ||
        result.ExitCode != 0) {
      throw EOleException("Cannot print " + path + ": the print command failed (" +
                          settings.PrintCommand + "): " + Tail(result.Output));
    }
    return;
  }
  // LibreOffice prints nothing and says nothing when there is no printer: ask first.
  if (!RunProcess({"lpstat", "-d"}, result)) {
    throw EOleException("Cannot print " + path +
                        ": no printing system is installed (lpstat not found)");
  }
  if (result.ExitCode != 0 ||
      result.Output.find("system default destination:") == std::string::npos) {
    throw EOleException("Cannot print " + path + ": there is no default printer (" +
                        Tail(result.Output) + ")");
  }
  result = RunOffice({"-p", path}, path, "printing");
  if (result.ExitCode != 0) {
    throw EOleException("Cannot print " + path + ": " + Tail(result.Output));
  }
}

void ShowInViewer(const std::string& path) {
  const TOfficeSettings& settings = OfficeSettings();
  std::string output;
  if (!LaunchProcess({settings.ViewerCommand, path}, output)) {
    std::string detail = Tail(output);
    throw EOleException("The document was saved as " + path + " but no viewer could be started (" +
                        settings.ViewerCommand + (detail.empty() ? "" : ": " + detail) + ")");
  }
}

}  // namespace merivo::wordproc
