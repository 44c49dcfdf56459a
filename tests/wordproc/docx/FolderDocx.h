#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/Zip.h>

namespace merivo::wordproc::test {

// The folder of the template that holds every kind of story: body, text boxes (grouped
// and nested ones too), headers and footers of two sections, footnotes, endnotes,
// comments and properties, each part as readable XML.
inline std::string StoriesFolder() {
  return std::string(MERIVO_SOURCE_DIR) + "/tests/wordproc/docx/fixtures/stories";
}

// A .docx file of the parts in a folder, named by their paths in it.
inline std::string DocxOfFolder(const std::string& folder) {
  std::vector<TZipEntry> entries;
  for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
    if (file.is_regular_file()) {
      entries.push_back({std::filesystem::relative(file.path(), folder).generic_string(),
                         ReadWholeFile(file.path().string())});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const TZipEntry& a, const TZipEntry& b) { return a.Name < b.Name; });
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& entry : entries) {
    pointers.push_back(&entry);
  }
  return WriteZip(pointers, folder);
}

}  // namespace merivo::wordproc::test
