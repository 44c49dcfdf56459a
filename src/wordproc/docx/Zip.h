#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merivo::wordproc {

struct TZipEntry {
  std::string Name;
  std::string Data;
  // Set when Data holds the entry already compressed (raw deflate, see TDeflater): the
  // size and CRC-32 of what it expands to. The archive then takes it as it is.
  struct TDeflated {
    uint64_t Size;
    uint32_t Crc;
  };
  std::optional<TDeflated> Deflated = std::nullopt;
};

// What an entry may expand to; anything beyond is refused as a zip bomb.
struct TZipLimits {
  uint64_t MaxEntrySize = uint64_t(1) << 30;
  uint64_t MaxRatio = 200;
};

// Every file entry of a zip archive held in memory, in archive order (folder entries are
// left out). fileName names the archive in error messages. A damaged, truncated or empty
// archive, an entry named twice and an entry beyond the limits raise EOleException.
std::vector<TZipEntry> ReadZip(const std::string& bytes, const std::string& fileName,
                               const TZipLimits& limits = {});

// A zip archive of the entries in the given order, compressed with deflate at level 6.
std::string WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName);

}  // namespace merivo::wordproc
