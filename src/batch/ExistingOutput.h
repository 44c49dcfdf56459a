#pragma once

#include <string>

namespace merivo::batch {

// Exception naming the output when something other than a regular file stands under its
// name: a symbolic link (a batch never writes through one), a folder, a FIFO, a device.
void CheckOutputPlace(const std::string& output);

// Whether the regular file under the output's name is a complete report of the output's
// format, which a run that skips existing outputs keeps: a .docx (or .doc) whose central
// directory reads, a PDF that ends in "%%EOF", an .odt whose every entry unzips. A file
// cut off while it was written is none.
bool HoldsCompleteReport(const std::string& output);

}  // namespace merivo::batch
