#pragma once

#include <optional>
#include <string>
#include <vector>

namespace merivo::serve {

// The templates a service offers: the .docx files in one folder and its sub-folders, and
// nothing outside it.
class TTemplateFolder {
 public:
  // Exception naming folder when it is not a folder that can be read.
  explicit TTemplateFolder(const std::string& folder);

  // The template a request names (with or without ".docx", sub-folders with "/"):
  // nullopt for a name that is no template in the folder, and for one that leads
  // outside it (a ".." or empty part, an absolute name, a backslash, a link that leads
  // out).
  std::optional<std::string> Find(const std::string& name) const;
  // The report definition beside a template: NAME.form for NAME.docx, when there is one
  // in the folder.
  std::optional<std::string> FormOf(const std::string& templateFile) const;
  // The names of the templates, sorted, each as a request names it (without ".docx").
  std::vector<std::string> Names() const;
  const std::string& Path() const { return FPath; }

 private:
  // The file itself when it is a regular file inside the folder, also through links.
  std::optional<std::string> Inside(const std::string& file) const;

  std::string FPath;  // the folder with every link resolved
};

}  // namespace merivo::serve
