/*
 * Gives a test a registered word processor with .docx support, whose printing and viewing leave
 * traces in files, and scratch folders that vanish with their objects. The scope writes two shell
 * scripts into its own folder, names them as commands in the shared office settings and registers
 * the server; the scripts append each file name they are given to a list that Printed and Shown
 * read back. Settings and registration belong to the whole process, so two such scopes must not
 * overlap.
 */
#include "merivo/support/DocxWord.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <merivo/framework/SystemCalls.h>
#include <merivo/host/ComObj.h>
#include <merivo/wordproc/WordApplication.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/DocxFiles.h>
#include <merivo/wordproc/docx/Office.h>
#include "wordproc/docx/FolderDocx.h"

namespace merivo::test {

namespace {

// A file that was never written gives an empty list, so "nothing printed yet" needs no special
// case.
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  std::ifstream in(fileName);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

void WriteScript(const std::string& fileName, const std::string& body) {
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is made executable.
  std::ofstream(fileName) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(fileName, std::filesystem::perms::owner_all);
}

std::string NewFolder() {
  // mkdtemp replaces the X's inside this string, which is then the path of the new folder.
  std::string pattern = GetTempPath() + "merivo-test-XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch folder");
  return pattern;
}

}  // namespace

TDocxWordScope::TDocxWordScope() : FFolder(NewFolder()) {
  // The check for the fail file runs at every print and before the append: FailPrinting works
  // without rewriting the script, and a failed print adds no line to printed.txt.
  WriteScript(FFolder + "/print.sh",
              "[ -e \"" + FFolder +
                  "/fail\" ] && { echo 'printer out of paper' >&2; exit 1; }\n"
                  "echo \"$1\" >> \"" +
                  FFolder + "/printed.txt\"");
  WriteScript(FFolder + "/show.sh", "echo \"$1\" >> \"" + FFolder + "/shown.txt\"");
  wordproc::OfficeSettings().PrintCommand = FFolder + "/print.sh";
  wordproc::OfficeSettings().ViewerCommand = FFolder + "/show.sh";
  wordproc::RegisterWordApplication(std::make_shared<wordproc::TDocxFiles>());
}

// Shown() reads its list from FFolder, so the viewer's folders have to go before FFolder does.
TDocxWordScope::~TDocxWordScope() {
  // The shown files stay for the viewer; this test's viewer is done with them.
  for (const std::string& shown : Shown()) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(shown).parent_path(), ignored);
  }
  UnregisterOleServer(wordproc::kWordProgId);
  // Puts back the defaults, not the values that were set before the scope began.
  wordproc::OfficeSettings() = wordproc::TOfficeSettings();
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

void TDocxWordScope::FailPrinting() {
  std::ofstream(FFolder + "/fail") << "1";
}

std::vector<std::string> TDocxWordScope::Printed() const {
  return ReadLines(FFolder + "/printed.txt");
}

std::vector<std::string> TDocxWordScope::Shown() const {
  return ReadLines(FFolder + "/shown.txt");
}

TScratchFolder::TScratchFolder() : FPath(NewFolder()) {}

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

std::string TScratchFolder::File(const std::string& name) const {
  return FPath + "/" + name;
}

// FFolder is already made when this body runs, so it is created while TMPDIR still has its old
// value. The old value is copied because setenv may invalidate the pointer from getenv.
TTmpDirScope::TTmpDirScope() {
  if (const char* old = std::getenv("TMPDIR"))
    FOld = old;
  setenv("TMPDIR", FFolder.Path().c_str(), 1);
}

// Runs before FFolder is destroyed, so TMPDIR stops naming the folder before it is removed. A
// variable that was not set is unset again, not left empty.
TTmpDirScope::~TTmpDirScope() {
  if (FOld)
    setenv("TMPDIR", FOld->c_str(), 1);
  else
    unsetenv("TMPDIR");
}

std::string WriteStoriesTemplate(const TScratchFolder& folder) {
  const std::string path = folder.File("stories.docx");
  wordproc::WriteFileAtomically(path,
                                wordproc::test::DocxOfFolder(wordproc::test::StoriesFolder()));
  return path;
}

std::string FixturePath(const std::string& folder, const std::string& name) {
  return std::string(MERIVO_TESTS_DIR) + "/merivo/" + folder + "/fixtures/" + name;
}

}  // namespace merivo::test
