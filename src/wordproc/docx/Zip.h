#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <merivo/wordproc/docx/ByteSink.h>

namespace merivo::wordproc {

class TZipSource;

struct TZipEntry {
  std::string Name;
  std::string Data;
  // Set when the entry is held already compressed (raw deflate, see TDeflater): the size
  // and CRC-32 of what it expands to. Its compressed bytes are Data followed by Pieces (a
  // large part stays in the pieces it was compressed in, so that it is never copied whole).
  // The archive then takes them as they are.
  struct TDeflated {
    uint64_t Size;
    uint32_t Crc;
    std::vector<std::string> Pieces = {};
  };
  std::optional<TDeflated> Deflated = std::nullopt;
  // Set for an entry left in the archive it was read from (Data then stays empty until
  // someone loads it): written archives copy it from there as it is, still compressed.
  std::shared_ptr<TZipSource> Source = nullptr;
  uint64_t SourceIndex = 0;
};

// What the entries of an archive may expand to, counted on the bytes they really give,
// whatever sizes the archive declares; anything beyond is refused as a zip bomb.
struct TZipLimits {
  uint64_t MaxEntrySize = uint64_t(1) << 30;
  uint64_t MaxTotalSize = uint64_t(2) << 30;
};

// A zip archive being read: a file, which stays open while the source lives, so that its
// entries can be copied later even when the file has been removed meanwhile; or bytes
// held in memory. Errors name fileName, the name the user knows.
class TZipSource {
 public:
  static std::shared_ptr<TZipSource> OpenFile(const std::string& path, const std::string& fileName,
                                              const TZipLimits& limits = {});
  static std::shared_ptr<TZipSource> FromBytes(std::string bytes, const std::string& fileName,
                                               const TZipLimits& limits = {});
  ~TZipSource();
  TZipSource(const TZipSource&) = delete;
  TZipSource& operator=(const TZipSource&) = delete;

  const std::string& FileName() const;
  // The bytes of an entry, inflated.
  std::string Read(uint64_t index) const;
  // The same handed to take piece by piece as they are inflated, so that they are never
  // held whole. The source is locked meanwhile: take must not read from it.
  void ReadInPieces(uint64_t index, const std::function<void(const char*, size_t)>& take) const;

  // The archive's directory and where its bytes come from, for the zip reader and writer.
  struct TImpl;

 private:
  explicit TZipSource(std::unique_ptr<TImpl> impl);
  friend std::vector<TZipEntry> ReadZip(
      const std::shared_ptr<TZipSource>& source,
      const std::function<bool(const std::string&)>& keep,
      const std::function<bool(const std::string&)>& defer,
      const std::function<std::function<void(const char*, size_t)>(const std::string&)>& watch);
  friend void WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName,
                       const TByteSink& write);
  std::unique_ptr<TImpl> FImpl;
};

// What takes the bytes of an entry as they are inflated.
using TEntryBytes = std::function<void(const char*, size_t)>;

// Every file entry of an archive, in archive order (folder entries are left out), each
// inflated once and counted against the limits. Entries whose names keep accepts are held
// in Data; the others stay in the archive (Source). Entries whose names defer accepts stay
// there too without being inflated now: they are counted and checked when first read. The
// bytes of each entry inflated now go also to what watch gives for its name, if anything. An
// entry whose name leads outside the document ("../", an absolute name) is left out with a
// warning. A damaged, truncated or empty archive, an entry named twice (also in another
// letter case) and entries beyond the limits raise EOleException.
std::vector<TZipEntry> ReadZip(const std::shared_ptr<TZipSource>& source,
                               const std::function<bool(const std::string&)>& keep,
                               const std::function<bool(const std::string&)>& defer = {},
                               const std::function<TEntryBytes(const std::string&)>& watch = {});

// The same for an archive held in memory, every entry held.
std::vector<TZipEntry> ReadZip(const std::string& bytes, const std::string& fileName,
                               const TZipLimits& limits = {});

// A zip archive of the entries in the given order, compressed with deflate at level 6;
// entries left in their archive are copied from there without being compressed again. The
// archive goes to write as it is made; the other form returns it.
void WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName,
              const TByteSink& write);
std::string WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName);

}  // namespace merivo::wordproc
