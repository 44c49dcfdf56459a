#pragma once

#include <functional>
#include <string>

#include <merivo/wordproc/docx/ByteSink.h>

namespace merivo::wordproc {

// Writes bytes to path through a new file in the same folder that is then renamed over
// path, so a failed write leaves an earlier file of that name as it was. The file is on the
// disk before it takes the name, unless it lies in a temporary folder of the process.
// Where path is a symbolic link, the file it leads to is replaced and the link stays (see
// SetThreadWritesThroughLinks). EOleException naming path on failure.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
// The same for bytes made while they are written: produce hands them to the sink in order,
// so that they are never held whole. When produce throws, path is kept as it was.
void WriteFileAtomically(const std::string& path,
                         const std::function<void(const TByteSink&)>& produce);

// The same for content another program writes: produce(tempPath) creates the new file,
// which then replaces path. When produce throws, the new file is removed and path kept.
void ReplaceFileAtomically(const std::string& path,
                           const std::function<void(const std::string&)>& produce);

// Whether the writes of the calling thread go through a symbolic link under the name
// written, to the file the kernel resolves it to (true, the default: the kernel's
// protection of links in sticky folders holds), or fail naming the link. A batch's
// workers turn it off, so that a link planted among their outputs is never followed: a
// link that turns up later is replaced itself.
void SetThreadWritesThroughLinks(bool follow);

// The bytes of a file; EOleException naming it when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A descriptor open for reading on the regular file at path; EOleException naming
// fileName when it cannot be opened or is a folder, a FIFO or a device (never waiting for
// one).
int OpenRegularFile(const std::string& path, const std::string& fileName);

// At most the first size bytes of a regular file.
std::string ReadFileStart(const std::string& path, size_t size);

}  // namespace merivo::wordproc
