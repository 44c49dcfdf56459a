#pragma once

#include <string>

namespace merivo::wordproc {

// Temporary folders (TTempFolder) are named "merivo-" + the mark of the process that made
// them + "-" + six random characters. The mark is the process's id, its start time (since
// the system booted, in clock ticks) and eight hexadecimal digits that tell the system's
// boot and process id namespace, so that a later run on the same system tells the folders
// of a process that is gone (killed before it could remove them) from those of one still
// at work, also once the id is used again.
std::string ProcessMark();

// Removes the temporary folders under parent, with what they hold, that were made by this
// user's processes of this system that no longer run; everything else there stays, also
// the folders of other machines and containers. Failures are ignored.
void RemoveLeftTempFolders(const std::string& parent);

}  // namespace merivo::wordproc
