#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <merivo/framework/Export.h>

namespace merivo {

// The platform's path delimiter.
inline constexpr char PathDelim = '/';

// The folder for temporary files as the system reports it ($TMPDIR, else /tmp, which also
// stands in for a TMPDIR folder this process cannot make files in), ending in the path
// delimiter; on a thread that set a folder of its own, that one.
MERIVO_EXPORT std::string GetTempPath();
// Gives the calling thread a temporary folder of its own (empty: the system's again), so
// that threads making reports at once never contend for one temporary name.
MERIVO_EXPORT void SetThreadTempPath(const std::string& folder);

// Milliseconds since the system started, as a 32-bit counter that wraps like the
// platform tick count.
MERIVO_EXPORT uint32_t GetTickCount();
// Replaces the tick source (for tests); an empty function restores the system's.
MERIVO_EXPORT void SetTickCountSource(std::function<uint32_t()> source);

// Pauses the calling thread.
MERIVO_EXPORT void Sleep(unsigned milliseconds);

MERIVO_EXPORT bool FileExists(const std::string& fileName);

// What a path names, with symbolic links followed.
enum class TFileKind { Missing, Regular, Folder, Fifo, Device, Socket };
MERIVO_EXPORT TFileKind FileKind(const std::string& fileName);
// The kind in words for messages: "a folder", "a FIFO (named pipe)", "a device", ...
MERIVO_EXPORT std::string FileKindText(TFileKind kind);

// Copies source into a new file dest, never replacing a file of that name. False when
// dest is taken; Exception with the system's reason when the copy fails otherwise, and
// then no dest is left behind.
MERIVO_EXPORT bool CopyToNewFile(const std::string& source, const std::string& dest);
// False when the file could not be deleted.
MERIVO_EXPORT bool DeleteFile(const std::string& fileName);

// The bytes of a regular file, at most limit of them; Exception naming the file when it
// is missing, is no regular file (a FIFO is never waited on), is larger or cannot be read.
MERIVO_EXPORT std::string ReadRegularFile(const std::string& fileName, uint64_t limit);
// The same from a file open for reading (fd stays open), named fileName in messages.
MERIVO_EXPORT std::string ReadRegularFile(int fd, const std::string& fileName, uint64_t limit);

// Opens for reading the file at relative, a path inside the open folder folderFd, without
// ever leaving that folder: ".." and links are followed only while they stay beneath it,
// absolute links and the kernel's magic links (/proc/PID/fd/N) not at all; a FIFO or a
// device is opened without waiting and without becoming the terminal. The descriptor, or
// -1 with errno set (EXDEV for a path that leads outside).
MERIVO_EXPORT int OpenBeneath(int folderFd, const std::string& relative);
// Writes bytes into a new file that only its owner can read, never replacing a file of
// that name. False when the name is taken; Exception with the system's reason when the
// write fails otherwise, and then no file is left behind.
MERIVO_EXPORT bool WriteNewFile(const std::string& fileName, const std::string& bytes);

// The folder the process works in, ending in the path delimiter.
MERIVO_EXPORT std::string GetCurrentDir();
// A path made absolute against the current folder, without following links.
MERIVO_EXPORT std::string ExpandFileName(const std::string& fileName);
// The absolute path of an existing file or folder with every link followed and every "."
// and ".." resolved; empty when it does not exist.
MERIVO_EXPORT std::string RealPath(const std::string& fileName);

// Path pieces: the folder part with its trailing delimiter, the name part, a new extension.
MERIVO_EXPORT std::string ExtractFilePath(const std::string& fileName);
MERIVO_EXPORT std::string ExtractFileName(const std::string& fileName);
MERIVO_EXPORT std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

}  // namespace merivo
