#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace merivo {

// The platform's path delimiter.
inline constexpr char PathDelim = '/';

// The folder for temporary files as the system reports it ($TMPDIR, else /tmp),
// ending in the path delimiter.
std::string GetTempPath();

// Milliseconds since the system started, as a 32-bit counter that wraps like the
// platform tick count.
uint32_t GetTickCount();
// Replaces the tick source (for tests); an empty function restores the system's.
void SetTickCountSource(std::function<uint32_t()> source);

// Pauses the calling thread.
void Sleep(unsigned milliseconds);

bool FileExists(const std::string& fileName);
// Copies source to dest, replacing dest unless failIfExists; false on failure.
bool CopyFile(const std::string& source, const std::string& dest, bool failIfExists);
// False when the file could not be deleted.
bool DeleteFile(const std::string& fileName);

// Path pieces: the folder part with its trailing delimiter, the name part, a new extension.
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

}  // namespace merivo
