#include <merivo/framework/FileIdentity.h>

#include <sys/stat.h>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

TFileId IdOf(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<TFileId> FileIdOf(const std::string& fileName) {
  struct stat info {};
  if (fileName.empty() || ::stat(fileName.c_str(), &info) != 0)
    return std::nullopt;
  return IdOf(info);
}

std::optional<TFileId> FileIdOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return std::nullopt;
  return IdOf(info);
}

TInputFiles::TInputFiles(const TInputFiles& other) {
  Add(other);
}

TInputFiles& TInputFiles::operator=(const TInputFiles& other) {
  if (this != &other) {
    Clear();
    Add(other);
  }
  return *this;
}

void TInputFiles::Add(const std::string& fileName, const std::string& description) {
  if (const std::optional<TFileId> id = FileIdOf(fileName))
    Add(*id, description);
}

void TInputFiles::Add(TFileId id, const std::string& description) {
  std::lock_guard<std::mutex> guard(FLock);
  for (const TEntry& entry : FEntries) {
    if (entry.Id == id)
      return;
  }
  FEntries.push_back({id, description});
}

void TInputFiles::Add(const TInputFiles& others) {
  std::vector<TEntry> entries;
  {
    std::lock_guard<std::mutex> guard(others.FLock);
    entries = others.FEntries;
  }
  for (const TEntry& entry : entries)
    Add(entry.Id, entry.Description);
}

void TInputFiles::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FEntries.clear();
}

std::optional<std::string> TInputFiles::Find(const std::string& output) const {
  const std::optional<TFileId> id = FileIdOf(output);
  if (!id)
    return std::nullopt;
  std::lock_guard<std::mutex> guard(FLock);
  for (const TEntry& entry : FEntries) {
    if (entry.Id == *id)
      return entry.Description;
  }
  return std::nullopt;
}

void TInputFiles::CheckNotInput(const std::string& output) const {
  if (const std::optional<std::string> input = Find(output))
    throw Exception("cannot write " + output + ": it is " + *input + ", an input of the run");
}

}  // namespace merivo
