/*
 * Holds a process-wide list of named byte blocks and, apart from that, reads the headers of BMP
 * files. TResourceRegistration adds an entry in its constructor and takes it out in its
 * destructor. Lookups go from the newest entry to the oldest, so a later registration hides an
 * earlier one without removing it. The list keeps views of the bytes, not copies.
 */
#include <merivo/framework/Resources.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

struct TResourceEntry {
  std::string Name;
  TResourceBytes Bytes;
};

// The list is built when first asked for, so static registrations in other units can use it. It is
// then complete before the first registration's constructor ends, and so is destroyed after that
// object.
std::vector<TResourceEntry>& Entries() {
  static std::vector<TResourceEntry> entries;
  return entries;
}

uint16_t ReadU16(TResourceBytes bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// BMP numbers are little-endian: the bytes 28 00 00 00 read as 40. Casting before the shift keeps
// a high byte of 0x80 or more out of an int's sign bit. The caller checks the bounds.
uint32_t ReadU32(TResourceBytes bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

int32_t ReadI32(TResourceBytes bytes, size_t at) {
  return static_cast<int32_t>(ReadU32(bytes, at));
}

}  // namespace

void RegisterResource(const std::string& name, TResourceBytes bytes) {
  Entries().push_back({name, bytes});
}

void UnregisterResource(const std::string& name, TResourceBytes bytes) {
  auto& entries = Entries();
  // Several libraries may use one name, so the address and size of the bytes tell which entry to
  // remove.
  auto found = std::find_if(entries.begin(), entries.end(), [&](const TResourceEntry& entry) {
    return entry.Bytes.data() == bytes.data() && entry.Bytes.size() == bytes.size() &&
           SameText(entry.Name, name);
  });
  if (found != entries.end())
    entries.erase(found);
}

std::optional<TResourceBytes> FindResource(const std::string& name) {
  const auto& entries = Entries();
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (SameText(entry->Name, name))
      return entry->Bytes;
  }
  return std::nullopt;
}

TResourceRegistration::TResourceRegistration(std::string name, TResourceBytes bytes)
    : FName(std::move(name)), FBytes(bytes) {
  RegisterResource(FName, FBytes);
}

TResourceRegistration::~TResourceRegistration() {
  UnregisterResource(FName, FBytes);
}

TBitmapInfo ReadBitmapInfo(TResourceBytes bytes) {
  constexpr size_t fileHeaderSize = 14;
  constexpr size_t infoHeaderSize = 40;
  // These 54 bytes cover each fixed offset read below, the furthest being colorsUsed at 46 to 49.
  if (bytes.size() < fileHeaderSize + infoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
    throw Exception("Not a BMP file");
  }
  const uint32_t headerSize = ReadU32(bytes, 14);
  if (headerSize < infoHeaderSize) {
    throw Exception("Unsupported BMP header of " + std::to_string(headerSize) + " bytes");
  }
  const int32_t width = ReadI32(bytes, 18);
  const int32_t height = ReadI32(bytes, 22);
  const uint16_t planes = ReadU16(bytes, 26);
  const uint16_t bitsPerPixel = ReadU16(bytes, 28);
  const uint32_t compression = ReadU32(bytes, 30);
  const uint32_t colorsUsed = ReadU32(bytes, 46);
  // A negative height means rows stored top-down. INT32_MIN is refused because its negation below
  // would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) {
    throw Exception("Invalid BMP image size " + std::to_string(width) + " x " +
                    std::to_string(height));
  }
  static constexpr uint16_t depths[] = {1, 4, 8, 16, 24, 32};
  if (std::find(std::begin(depths), std::end(depths), bitsPerPixel) == std::end(depths)) {
    throw Exception("Unsupported BMP colour depth of " + std::to_string(bitsPerPixel) + " bits");
  }

  TBitmapInfo info;
  info.Width = width;
  info.Height = height < 0 ? -height : height;
  info.BitsPerPixel = bitsPerPixel;
  if (bitsPerPixel <= 8) {
    const uint32_t maxColors = 1u << bitsPerPixel;
    if (colorsUsed > maxColors) {
      throw Exception("BMP colour table of " + std::to_string(colorsUsed) + " entries for " +
                      std::to_string(bitsPerPixel) + " bits per pixel");
    }
    // Zero stands for a full table, which is 256 entries at 8 bits per pixel.
    info.Colors = static_cast<int>(colorsUsed == 0 ? maxColors : colorsUsed);
  }

  // The sums use 64 bits so that large header values cannot wrap round and pass the size check.
  // With a header of 40 bytes and 256 colours the table ends at 14 + 40 + 1024 = 1078.
  const uint64_t tableEnd = fileHeaderSize + uint64_t{headerSize} + uint64_t(info.Colors) * 4;
  uint64_t pixelsEnd = ReadU32(bytes, 10);
  if (compression == 0) {
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits make 240 bits, and (240 +
    // 31) / 32 * 4 gives 32 bytes. For other compression values only the offset where the pixels
    // begin is checked.
    const uint64_t rowBytes = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
    pixelsEnd += rowBytes * uint64_t(info.Height);
  }
  if (tableEnd > bytes.size() || pixelsEnd > bytes.size()) {
    throw Exception("BMP file is truncated");
  }
  return info;
}

}  // namespace merivo
