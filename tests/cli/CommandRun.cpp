#include "CommandRun.h"

#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "merivo/support/TestWord.h"

extern char** environ;

namespace merivo::test {

std::string Fixture(const std::string& name) {
  return std::string(MERIVO_SOURCE_DIR) + "/tests/cli/fixtures/" + name;
}

// Each argument is quoted because queries and tags such as <#C.ID> contain characters that the
// shell would act on.
std::string MerivoCommandLine(const std::vector<std::string>& args) {
  std::string command = Quote(MERIVO_COMMAND);
  for (const std::string& arg : args)
    command += " " + Quote(arg);
  return command;
}

// The arguments are taken by value because argv needs writable strings, which must stay in place
// until the spawn.
pid_t StartMerivo(std::vector<std::string> args, const std::string& tmpFolder) {
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"TMPDIR=" + tmpFolder};
  for (char** e = environ; *e; ++e) {
    // An inherited TMPDIR is left out, so the child sees only the one set above.
    if (std::string(*e).rfind("TMPDIR=", 0) != 0)
      env.emplace_back(*e);
  }
  std::vector<char*> envp;
  // Pointers are taken once env is complete, as adding strings could move the earlier ones.
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // argv[0] is used as a path; PATH is not searched.
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

TRun Merivo(const std::vector<std::string>& args, const TScratchFolder& folder,
            const std::string& input, const std::string& shellPrefix) {
  const std::string outFile = folder.File("stdout.txt");
  const std::string errFile = folder.File("stderr.txt");
  // The prefix is not quoted, so the shell can interpret it as a setting or a command.
  const std::string command = shellPrefix + " " + MerivoCommandLine(args) + " <" + Quote(input) +
                              " >" + Quote(outFile) + " 2>" + Quote(errFile);
  const int status = std::system(command.c_str());
  TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outFile), ReadFile(errFile)};
  // The captures are removed once read, so tests that list the scratch folder do not find them.
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

void ExecSqlite(const std::string& fileName, const std::string& script) {
  sqlite3* db = nullptr;
  sqlite3_open(fileName.c_str(), &db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK)
    throw std::runtime_error(fileName + ": " + message);
}

std::vector<nlohmann::json> ManifestLines(const std::string& fileName) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(fileName);
  for (std::string line; std::getline(in, line);)
    lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::string MakeDatabase(const TScratchFolder& folder, const std::string& name,
                         const std::string& script) {
  const std::string fileName = folder.File(name);
  ExecSqlite(fileName, script);
  return fileName;
}

std::string MakeShopDatabase(const TScratchFolder& folder) {
  return MakeDatabase(folder, "shop.db",
                      ReadFile(std::string(MERIVO_SOURCE_DIR) + "/examples/shop.sql"));
}

std::vector<std::string> InvoiceArgs(const std::string& out, const std::string& database,
                                     const std::string& items) {
  const std::string root = MERIVO_SOURCE_DIR;
  return {"render",    root + "/examples/invoice/invoice.docx",
          "-o",        out,
          "--db",      database,
          "--values",  root + "/examples/invoice/invoice.values",
          "--dataset", "CUSTOMER=SELECT * FROM customers WHERE id = 1",
          "--dataset", "ITEMS=" + items};
}

std::string Picture(const std::string& docPr) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr " +
         docPr +
         "/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "picture\"><pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "picture\"><pic:nvPicPr><pic:cNvPr id=\"7\" name=\"P\"/><pic:cNvPicPr/></pic:nvPicPr>"
         "<pic:blipFill><a:blip r:embed=\"rId5\"/><a:stretch><a:fillRect/></a:stretch>"
         "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" "
         "cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

std::string Output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, read);
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> Stories(const std::string& fileName) {
  TTestWord word;
  // The report is opened read-only.
  const OleVariant document =
      word.App().Get("Documents").Call("Open", {OleVariant::ByRef(fileName), false, true, false});
  std::vector<std::string> stories{BodyText(document)};
  const int64_t shapes = document.Get("Shapes").Get("Count").AsInteger();
  // Shapes are counted from 1, so shape i lands at index i, after the body at 0.
  for (int i = 1; i <= shapes; ++i)
    stories.push_back(ShapeText(document, i));
  return stories;
}

}  // namespace merivo::test
