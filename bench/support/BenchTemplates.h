#pragma once

// What the benchmarks that run whole reports share: a folder of their own for templates and
// reports, and templates typed into a new document of the word processor.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <merivo/host/ComObj.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/DocxFiles.h>

namespace merivo::bench {

// A folder named after the benchmark and the process, removed at the end.
class TBenchFolder {
 public:
  explicit TBenchFolder(const std::string& name)
      : FPath(std::filesystem::temp_directory_path() /
              ("merivo-" + name + "-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(FPath);
  }
  ~TBenchFolder() { std::filesystem::remove_all(FPath); }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  std::string File(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

// Writes a .docx template of the text typed into a new document ("\r" ends a paragraph),
// unless the file is there already.
inline void WriteTypedTemplate(const std::string& fileName, const std::string& text) {
  if (std::filesystem::exists(fileName))
    return;
  wordproc::RegisterDocxWordApplication();
  OleVariant app = CreateOleObject(wordproc::kWordProgId);
  OleVariant doc = app.Get("Documents").Call("Add");
  app.Get("Selection").Call("TypeText", {text});
  doc.Call("SaveAs", {OleVariant::ByRef(fileName), 0, 0, "", 1, "", 0, 0, 0, 0, 0});
  app.Call("Quit", {0, 0, 0});
}

}  // namespace merivo::bench
