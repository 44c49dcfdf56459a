#pragma once

#include <string>

#include <merivo/wordproc/docx/Office.h>

namespace merivo::cli {

// The temporary folder of one run of the command, the calling thread's temporary folder
// while it lives: the component's copy of the template, LibreOffice's profile and its
// scratch files, and the files of standard input and output all go into it. A stopping
// signal takes it away with what it holds; what a run killed outright (SIGKILL) left
// behind, the next run removes before it makes its own.
class TRunFolder {
 public:
  TRunFolder();
  ~TRunFolder();
  TRunFolder(const TRunFolder&) = delete;
  TRunFolder& operator=(const TRunFolder&) = delete;

  const std::string& Path() const { return FFolder.Path(); }

 private:
  wordproc::TTempFolder FFolder;
};

}  // namespace merivo::cli
