#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <merivo/wordproc/docx/Zip.h>

// The records of the zip format (PKWARE's APPNOTE) that .docx files use, and the archive
// being read, shared by the reader and the writer of zip archives.
namespace merivo::wordproc::zip {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint16_t kZip64Extra = 0x0001;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kZip64EndOfDirectorySize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kEncryptedFlag = 0x0001;
constexpr uint16_t kUtf8Flag = 0x0800;
constexpr uint32_t kNone32 = 0xffffffff;  // the value is in the zip64 record
constexpr uint16_t kNone16 = 0xffff;

inline uint16_t Get16(const char* at) {
  const auto* b = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline uint32_t Get32(const char* at) {
  return Get16(at) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}

inline uint64_t Get64(const char* at) {
  return Get32(at) | static_cast<uint64_t>(Get32(at + 4)) << 32;
}

inline void Put16(std::string& to, uint16_t value) {
  to += static_cast<char>(value & 0xff);
  to += static_cast<char>(value >> 8);
}

inline void Put32(std::string& to, uint32_t value) {
  Put16(to, static_cast<uint16_t>(value));
  Put16(to, static_cast<uint16_t>(value >> 16));
}

inline void Put64(std::string& to, uint64_t value) {
  Put32(to, static_cast<uint32_t>(value));
  Put32(to, static_cast<uint32_t>(value >> 32));
}

// An entry as the central directory describes it, and where its data begins.
struct TDirectoryEntry {
  std::string Name;
  uint16_t Flags = 0;
  uint16_t Method = 0;
  uint16_t Time = 0;
  uint16_t Date = 0;
  uint32_t Crc = 0;
  uint64_t CompressedSize = 0;
  uint64_t Size = 0;
  uint64_t HeaderOffset = 0;
  uint64_t DataOffset = 0;
};

}  // namespace merivo::wordproc::zip

namespace merivo::wordproc {

struct TZipSource::TImpl {
  std::string FileName;
  TZipLimits Limits;
  std::string Bytes;        // the archive, when it is held in memory
  int Fd = -1;              // the open file, when it is read from one
  struct stat Opened = {};  // the file as it was when opened
  uint64_t ArchiveSize = 0;
  std::vector<zip::TDirectoryEntry> Entries;
  std::mutex Lock;
  uint64_t Total = 0;  // what the entries counted so far expand to
  // The entries not inflated yet when the archive was read; they are counted when first
  // read.
  std::set<uint64_t> Deferred;

  ~TImpl();

  // Reads the central directory and checks each entry's local header against it; a
  // damaged or truncated archive raises EOleException.
  void ReadDirectory();
  // The bytes of the archive from offset on, size of them; EOleException when the archive
  // ends before.
  void ReadAt(uint64_t offset, size_t size, char* to) const;
  // The same bytes where they can be read: in the archive held in memory, or read into
  // scratch, which has room for size bytes.
  const char* View(uint64_t offset, size_t size, char* scratch) const;
  // EOleException unless the archive holds size bytes from offset on.
  void CheckInside(uint64_t offset, size_t size) const;
  // The entry's data as stored (compressed or not).
  std::string StoredData(const zip::TDirectoryEntry& entry) const;
  // Whether the file still is as it was opened (an archive in memory always is).
  bool Unchanged() const;
};

}  // namespace merivo::wordproc
