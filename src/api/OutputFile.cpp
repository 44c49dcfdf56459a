/*
 * Vets a report's output path without writing anything: one check looks at the extension alone,
 * the other asks the file system about the path and its folder. Both return silently when the path
 * passes and throw when it does not.
 */
#include <merivo/api/OutputFile.h>

#include <filesystem>
#include <iterator>

#include <merivo/api/RenderOptions.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

namespace {

constexpr const char* kOutputExtensions[] = {".docx", ".doc", ".pdf", ".odt"};

}  // namespace

std::string OutputExtension(const std::string& fileName) {
  // "Report.PDF" gives ".pdf"; a name without an extension gives an empty string, which matches no
  // known format.
  return LowerCase(std::filesystem::path(fileName).extension().string());
}

void CheckOutputName(const std::string& fileName) {
  const std::string extension = OutputExtension(fileName);
  for (const char* known : kOutputExtensions) {
    if (extension == known)
      return;
  }
  std::string known;
  for (size_t i = 0; i < std::size(kOutputExtensions); ++i) {
    // The separator goes before each item, giving ".docx, .doc, .pdf or .odt".
    known += (i == 0 ? "" : i + 1 == std::size(kOutputExtensions) ? " or " : ", ");
    known += kOutputExtensions[i];
  }
  throw EUsageError("-o " + fileName + ": a report is saved as " + known +
                    "; give OUT one of these extensions");
}

void CheckOutputPlace(const std::string& fileName) {
  const TFileKind kind = FileKind(fileName);
  // An existing regular file passes, so overwriting is not refused here.
  if (kind != TFileKind::Missing && kind != TFileKind::Regular)
    throw Exception(fileName + " is not a regular file: it is " + FileKindText(kind));
  std::string folder = ExtractFilePath(fileName);
  // A bare name such as "out.pdf" has no folder part to check.
  if (folder.empty())
    return;
  // The size test keeps the root "/" from becoming empty.
  if (folder.size() > 1)
    folder.pop_back();  // "reports", not "reports/", which a file of that name would not be
  const TFileKind folderKind = FileKind(folder);
  if (folderKind == TFileKind::Missing)
    throw Exception("cannot write " + fileName + ": the folder " + folder + " does not exist");
  if (folderKind != TFileKind::Folder)
    throw Exception("cannot write " + fileName + ": " + folder + " is not a folder");
}

}  // namespace merivo
