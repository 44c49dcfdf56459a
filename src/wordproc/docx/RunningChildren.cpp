#include <merivo/wordproc/docx/RunningChildren.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <merivo/framework/SignalCleanup.h>

namespace merivo::wordproc {

namespace {

constexpr int kSlots = 128;

struct TGroupSlot {
  std::atomic<pid_t> Group{0};
  std::atomic<bool> Stopped{false};
};
constinit TGroupSlot gGroups[kSlots];

// A folder slot is free (0), being filled or emptied (1) or holds a path (2). Initialised
// as the program is loaded, so that the pages of the paths are touched only when used.
struct TFolderSlot {
  std::atomic<int> State{0};
  char Path[PATH_MAX]{};
};
constinit TFolderSlot gFolders[kSlots];

// Removes the entry name of the folder parent with everything below it, using only calls
// a signal handler may make.
void RemoveTreeAt(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM) || depth > 64) {
    return;
  }
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // Removing entries while reading the folder may skip some: read it again until a pass
  // finds nothing more.
  for (bool removed = true; removed;) {
    removed = false;
    lseek(fd, 0, SEEK_SET);
    alignas(dirent64) char buffer[4096];
    ssize_t got = 0;
    while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
          RemoveTreeAt(fd, entry->d_name, depth + 1);
          removed = true;
        }
      }
    }
  }
  close(fd);
  unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

void AddChildGroup(pid_t group) {
  AddSignalCleanup(StopChildren);
  for (TGroupSlot& slot : gGroups) {
    pid_t free = 0;
    if (slot.Group.compare_exchange_strong(free, group)) {
      slot.Stopped = false;
      return;
    }
  }
}

void RemoveChildGroup(pid_t group) {
  for (TGroupSlot& slot : gGroups) {
    pid_t expected = group;
    slot.Group.compare_exchange_strong(expected, 0);
  }
}

bool ChildGroupStopped(pid_t group) {
  for (const TGroupSlot& slot : gGroups) {
    if (slot.Group == group) {
      return slot.Stopped;
    }
  }
  return false;
}

void AddTempFolder(const std::string& path) {
  AddSignalCleanup(StopChildren);
  if (path.size() >= PATH_MAX) {
    return;
  }
  for (TFolderSlot& slot : gFolders) {
    int free = 0;
    if (slot.State.compare_exchange_strong(free, 1)) {
      std::memcpy(slot.Path, path.c_str(), path.size() + 1);
      slot.State = 2;
      return;
    }
  }
}

void RemoveTempFolder(const std::string& path) {
  for (TFolderSlot& slot : gFolders) {
    int held = 2;
    if (slot.State.compare_exchange_strong(held, 1)) {
      slot.State = path == slot.Path ? 0 : 2;
    }
  }
}

void StopChildren() {
  for (TGroupSlot& slot : gGroups) {
    if (const pid_t guard = slot.Group) {
      slot.Stopped = true;
      kill(guard, SIGTERM);
    }
  }
  for (TGroupSlot& slot : gGroups) {
    if (const pid_t guard = slot.Group) {
      while (waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  for (TFolderSlot& slot : gFolders) {
    int held = 2;
    if (slot.State.compare_exchange_strong(held, 1)) {
      RemoveTreeAt(AT_FDCWD, slot.Path, 0);
      slot.State = 0;
    }
  }
}

}  // namespace merivo::wordproc
