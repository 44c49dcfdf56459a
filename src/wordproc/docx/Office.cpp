#include <merivo/wordproc/docx/Office.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <merivo/framework/SystemCalls.h>
#include <merivo/host/OleVariant.h>
#include <merivo/wordproc/docx/LeftFolders.h>
#include <merivo/wordproc/docx/Process.h>
#include <merivo/wordproc/docx/RunningChildren.h>

namespace merivo::wordproc {

namespace {

namespace fs = std::filesystem;

// LibreOffice hands work to an instance already running on the same profile; a profile of
// this process's own keeps its conversions apart from a desktop session and other runs.
// A run that was killed may leave it locked: the next run then gets a new one. Each thread
// has its own, so that threads converting at once each run a LibreOffice of their own.
std::unique_ptr<TTempFolder>& Profile() {
  thread_local std::unique_ptr<TTempFolder> profile;
  return profile;
}

std::string ProfileUrl() {
  // A thread's temporary folder may have gone with the work that gave it one.
  std::error_code error;
  if (!Profile() || !fs::is_directory(Profile()->Path(), error)) {
    Profile() = std::make_unique<TTempFolder>();
  }
  return "file://" + Profile()->Path();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Tail(const std::string& output) {
  const size_t keep = 2000;
  std::string text = output.size() > keep ? output.substr(output.size() - keep) : output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// What LibreOffice said that tells the user something: its notes on Java, on the
// conversion it starts and on files it overwrites are left out.
std::string Said(const std::string& output) {
  std::string said;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end;
    std::string line = output.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
      line.pop_back();
    }
    if (line.empty() || line.find("javaldx") != std::string::npos ||
        line.rfind("convert ", 0) == 0 || line.rfind("Overwriting: ", 0) == 0) {
      continue;
    }
    said += (said.empty() ? "" : "; ") + line;
  }
  return Tail(said);
}

// Runs LibreOffice on a document; what: what the run does, for messages ("Cannot " + what
// + ": ..."); needed: what needed LibreOffice, for the message when it is missing.
TProcessResult RunOffice(std::vector<std::string> args, const std::string& what,
                         const std::string& needed,
                         std::chrono::seconds timeLimit = OfficeSettings().OfficeTimeLimit) {
  const TOfficeSettings& settings = OfficeSettings();
  // LibreOffice's own temporary files go in a folder of the run, which goes with it.
  TTempFolder scratch;
  args.insert(args.begin(), {settings.OfficeProgram, "-env:UserInstallation=" + ProfileUrl(),
                             "--headless", "--norestore", "--nologo"});
  TProcessOptions options;
  options.TimeLimit = timeLimit;
  options.Environment = {"TMPDIR=" + scratch.Path()};
  TProcessResult result;
  if (!RunProcess(args, result, options)) {
    throw EOleException("Cannot " + what + ": LibreOffice is needed for " + needed +
                        " and is not installed (" + settings.OfficeProgram + " not found)");
  }
  if (result.TimedOut || result.Stopped) {
    Profile().reset();
    throw EOleException("Cannot " + what + ": LibreOffice " +
                        (result.Stopped
                             ? std::string("was stopped")
                             : "did not finish within " + std::to_string(timeLimit.count()) +
                                   " s and was stopped"));
  }
  return result;
}

// What a conversion of many files may take beyond the limit of one run, per file.
constexpr std::chrono::seconds kTimePerFile{5};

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

TTempFolder::TTempFolder() : TTempFolder(GetTempPath()) {}

TTempFolder::TTempFolder(const std::string& parent) {
  std::string pattern = (fs::path(parent) / ("merivo-" + ProcessMark() + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    throw EOleException("Cannot create a temporary folder in " + parent);
  FPath = pattern;
  AddTempFolder(FPath);
}

TTempFolder::~TTempFolder() {
  RemoveTempFolder(FPath);
  std::error_code ignored;
  fs::remove_all(FPath, ignored);
}

void StopOfficeChildren() {
  StopChildren();
}

std::string ConvertWithOffice(const std::string& path, const std::string& format,
                              const std::string& outFolder, const std::string& formatName,
                              const std::string& shownName) {
  const std::string what = "convert " + shownName + " to " + format + " with LibreOffice";
  TProcessResult result =
      RunOffice({"--convert-to", Filter(format), "--outdir", outFolder, path}, what, formatName);
  const fs::path converted = fs::path(outFolder) / fs::path(path).stem().concat("." + format);
  std::error_code error;
  if (result.ExitCode != 0 || !fs::exists(converted, error) ||
      fs::file_size(converted, error) == 0) {
    const std::string said = Replaced(Said(result.Output), path, shownName);
    throw EOleException("Cannot " + what + ": " + (said.empty() ? "no output was written" : said));
  }
  return converted.string();
}

std::vector<std::string> ConvertManyWithOffice(const std::vector<std::string>& paths,
                                               const std::string& format,
                                               const std::string& outFolder,
                                               const std::string& formatName) {
  std::vector<std::string> args = {"--convert-to", Filter(format), "--outdir", outFolder};
  args.insert(args.end(), paths.begin(), paths.end());
  const std::string what =
      "convert " + std::to_string(paths.size()) + " documents to " + format + " with LibreOffice";
  const TProcessResult result =
      RunOffice(args, what, formatName,
                OfficeSettings().OfficeTimeLimit + kTimePerFile * static_cast<int>(paths.size()));
  std::vector<std::string> converted;
  for (const std::string& path : paths) {
    const fs::path file = fs::path(outFolder) / fs::path(path).stem().concat("." + format);
    std::error_code error;
    const bool written = fs::exists(file, error) && fs::file_size(file, error) > 0;
    converted.push_back(written ? file.string() : "");
  }
  if (result.ExitCode != 0 && std::find(converted.begin(), converted.end(), "") != converted.end())
    throw EOleException("Cannot " + what + ": " + Said(result.Output));
  return converted;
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
  result = RunOffice({"-p", path}, "print " + path, "printing");
  if (result.ExitCode != 0) {
    throw EOleException("Cannot print " + path + ": " + Said(result.Output));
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
