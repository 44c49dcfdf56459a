/*
 * Turns the names used in requests into files of one folder and refuses those that lead out of it.
 * The constructor keeps the folder's canonical path in FPath; Inside resolves a candidate the same
 * way and compares the two as text. Find checks the name first and then asks Inside, and Names
 * lists only what Find accepts. Nothing is cached, so a file added or removed counts from the next
 * call.
 */
#include <merivo/serve/TemplateFolder.h>

#include <algorithm>
#include <filesystem>

#include <merivo/framework/SysUtils.h>

namespace merivo::serve {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExtension = ".docx";

bool EndsWithExtension(const std::string& name) {
  const std::string extension = kExtension;
  return name.size() > extension.size() &&
         SameText(name.substr(name.size() - extension.size()), extension);
}

// A name whose parts all stay where they are: no empty part, no "." or "..", no
// backslash and no control character.
bool PlainName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/')
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    // The last part has no "/" behind it, so npos is cut to the size; start then passes the end
    // and the loop stops.
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  // The cast keeps UTF-8 bytes, negative where char is signed, from counting as control
  // characters.
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127;
  });
}

}  // namespace

TTemplateFolder::TTemplateFolder(const std::string& folder) {
  std::error_code error;
  const fs::path path = fs::canonical(folder, error);
  if (error || !fs::is_directory(path, error))
    throw Exception(folder + ": no folder of templates (" +
                    (error ? error.message() : "not a folder") + ")");
  FPath = path.string();
}

std::optional<std::string> TTemplateFolder::Inside(const std::string& file) const {
  std::error_code error;
  const fs::path real = fs::canonical(file, error);
  if (error || !fs::is_regular_file(real, error))
    return std::nullopt;
  const std::string text = real.string();
  // The "/" must follow directly: /srv/t2/a.docx also begins with /srv/t.
  if (text.size() <= FPath.size() + 1 || text.compare(0, FPath.size(), FPath) != 0 ||
      text[FPath.size()] != '/') {
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> TTemplateFolder::Find(const std::string& name) const {
  if (!PlainName(name))
    return std::nullopt;
  const std::string file = FPath + "/" + name + (EndsWithExtension(name) ? "" : kExtension);
  const std::optional<std::string> found = Inside(file);
  // Tested again on the resolved path, as a link named a.docx may lead to a file of another kind.
  return found && EndsWithExtension(*found) ? found : std::nullopt;
}

std::optional<std::string> TTemplateFolder::FormOf(const std::string& templateFile) const {
  return Inside(fs::path(templateFile).replace_extension(".form").string());
}

std::vector<std::string> TTemplateFolder::Names() const {
  std::vector<std::string> names;
  std::error_code error;
  // Links to folders are not followed, so the walk cannot run in circles. An error while advancing
  // ends it with the names found so far.
  for (fs::recursive_directory_iterator
           it(FPath, fs::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    const std::string relative = fs::relative(it->path(), FPath, error).string();
    if (!EndsWithExtension(relative) || !Find(relative))
      continue;
    names.push_back(relative.substr(0, relative.size() - std::string(kExtension).size()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace merivo::serve
