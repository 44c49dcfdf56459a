#pragma once

#include <compare>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>

namespace merivo {

// Which file a name leads to: its device and inode. Two names of one file (a link, a hard
// link, another spelling of the path) have one identity.
struct MERIVO_EXPORT TFileId {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  auto operator<=>(const TFileId&) const = default;
};

// The identity of the file a name leads to, links followed; nullopt when there is none.
MERIVO_EXPORT std::optional<TFileId> FileIdOf(const std::string& fileName);
// The identity of an open file.
MERIVO_EXPORT std::optional<TFileId> FileIdOf(int fd);

// The files a run reads, by identity, each with the words a message names it by ("the
// template letter.docx"), so that no output of the run replaces one of them. Any thread
// may add and look up.
class MERIVO_EXPORT TInputFiles {
 public:
  TInputFiles() = default;
  TInputFiles(const TInputFiles& other);
  TInputFiles& operator=(const TInputFiles& other);

  // Adds the file a name leads to; a name that leads to none is left out.
  void Add(const std::string& fileName, const std::string& description);
  void Add(TFileId id, const std::string& description);
  void Add(const TInputFiles& others);
  void Clear();
  // How the input that output is named in messages; nullopt when output is no input
  // (or does not exist).
  std::optional<std::string> Find(const std::string& output) const;
  // Exception "cannot write OUTPUT: it is DESCRIPTION, an input of the run" when output
  // is one of the inputs.
  void CheckNotInput(const std::string& output) const;

 private:
  struct TEntry {
    TFileId Id;
    std::string Description;
  };
  mutable std::mutex FLock;
  std::vector<TEntry> FEntries;
};

}  // namespace merivo
