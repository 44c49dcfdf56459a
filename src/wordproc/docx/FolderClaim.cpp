#include "wordproc/docx/FolderClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace merivo::wordproc {

namespace {

namespace fs = std::filesystem;

const char* const kPrefix = "merivo-";
std::string ClaimFile(const std::string& folder) {
  return folder + kClaimSuffix;
}

}  // namespace

int ClaimFolder(const std::string& folder) {
  // The lock is taken before the file has the name a later run looks for, so that no run
  // ever finds it unlocked while its folder is in use.
  const std::string fresh = ClaimFile(folder) + "-new";
  const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::rename(fresh.c_str(), ClaimFile(folder).c_str()) != 0) {
    ::unlink(fresh.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

void EndClaim(const std::string& folder, int claim) {
  if (claim < 0)
    return;
  ::unlink(ClaimFile(folder).c_str());
  ::close(claim);
}

void RemoveAbandonedFolders(const std::string& parent) {
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().rfind(kPrefix, 0) != 0)
      continue;
    std::error_code ignored;
    if (!fs::is_directory(it->symlink_status(ignored)))
      continue;
    const std::string folder = it->path().string();
    const int fd = ::open(ClaimFile(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fs::remove_all(folder, ignored);
      ::unlink(ClaimFile(folder).c_str());
    }
    ::close(fd);
  }
}

}  // namespace merivo::wordproc
