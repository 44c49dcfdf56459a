#pragma once

#include <optional>
#include <string>
#include <vector>

namespace merivo::test {

// While it lives, "Word.Application" is the word processor with its real .docx file
// support; printing and showing run a recording command instead of a printer and a
// desktop viewer, and the files they were given can be read back.
class TDocxWordScope {
 public:
  TDocxWordScope();
  ~TDocxWordScope();
  TDocxWordScope(const TDocxWordScope&) = delete;
  TDocxWordScope& operator=(const TDocxWordScope&) = delete;

  // Makes the print command fail from now on.
  void FailPrinting();
  // The files handed to the printer and to the viewer, in order.
  std::vector<std::string> Printed() const;
  std::vector<std::string> Shown() const;

 private:
  std::string FFolder;
};

// A fresh folder under the temporary folder for one test, removed with the object.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::string& Path() const { return FPath; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  std::string FPath;
};

// A scratch folder that is the process's temporary folder (TMPDIR) while the scope lives,
// so that what a test makes there under a fixed name meets no other process's files.
class TTmpDirScope {
 public:
  TTmpDirScope();
  ~TTmpDirScope();
  TTmpDirScope(const TTmpDirScope&) = delete;
  TTmpDirScope& operator=(const TTmpDirScope&) = delete;
  const TScratchFolder& Folder() const { return FFolder; }

 private:
  TScratchFolder FFolder;
  std::optional<std::string> FOld;
};

// Writes the template that holds every kind of story into the folder and returns its path:
// a body with a group of two text boxes and a text box holding another, two sections
// whose headers and footers (the first section's header shared by both, one with a text
// box) hold tags, a template table and a condition, footnotes with enumerators, an
// endnote, a comment, and properties holding tags.
std::string WriteStoriesTemplate(const TScratchFolder& folder);

// The path of a fixture file of the component's tests (tests/merivo/<folder>/fixtures).
std::string FixturePath(const std::string& folder, const std::string& name);

}  // namespace merivo::test
