#pragma once

#include <string>

namespace merivo::wordproc {

// A temporary folder's claim: a lock on the file beside it (its name and ".claim") that the
// system lets go of when the process ends, however it ends (SIGKILL too), so that a later
// run can tell the folders a killed run left behind from those in use. The descriptor
// holds the lock; -1 where the folder cannot be claimed (a file system without locks), and
// such a folder is never taken for one left behind.
int ClaimFolder(const std::string& folder);
// What the claim file's name adds to the folder's.
inline constexpr char kClaimSuffix[] = ".claim";
// Ends the claim of a folder that is gone: removes the file and lets go of the lock.
void EndClaim(const std::string& folder, int claim);

// Removes, with what they hold, the folders "merivo-*" directly in parent that a process
// claimed and that no process holds any more: what runs that were killed left there.
// Folders of other users, and anything that is not a folder, are left alone.
void RemoveAbandonedFolders(const std::string& parent);

}  // namespace merivo::wordproc
