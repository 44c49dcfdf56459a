#include <time.h>

#include <algorithm>
#include <mutex>
#include <tuple>
#include <utility>

#include <merivo/wordproc/docx/Deflate.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/Zip.h>
#include <merivo/wordproc/docx/ZipArchive.h>

namespace merivo::wordproc {

using namespace zip;

namespace {

constexpr uint16_t kVersionNeeded = 20;  // deflate
constexpr uint16_t kVersionNeededZip64 = 45;
constexpr uint16_t kMadeByUnix = 3 << 8 | kVersionNeededZip64;
constexpr uint32_t kRegularFileMode = 0100644;

// The time of day and the date now as zip entries keep them (MS-DOS form, local time).
std::pair<uint16_t, uint16_t> DosTimeNow() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  return {static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2),
          static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday)};
}

bool IsAscii(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A value for a 32-bit field: itself, or the mark that the zip64 extra field holds it.
uint32_t Field32(uint64_t value) {
  return value >= kNone32 ? kNone32 : static_cast<uint32_t>(value);
}

// The zip64 extra field of the values given that do not fit their 32-bit fields, or "".
std::string Zip64Extra(std::initializer_list<uint64_t> values) {
  std::string fields;
  for (uint64_t value : values) {
    if (value >= kNone32) {
      Put64(fields, value);
    }
  }
  if (fields.empty()) {
    return fields;
  }
  std::string extra;
  Put16(extra, kZip64Extra);
  Put16(extra, static_cast<uint16_t>(fields.size()));
  return extra + fields;
}

// The local header of entry; sizes beyond 32 bits go into its zip64 field, both of them.
void PutLocalHeader(std::string& to, const TDirectoryEntry& entry) {
  const bool zip64 = entry.Size >= kNone32 || entry.CompressedSize >= kNone32;
  std::string extra;
  if (zip64) {
    Put16(extra, kZip64Extra);
    Put16(extra, 16);
    Put64(extra, entry.Size);
    Put64(extra, entry.CompressedSize);
  }
  Put32(to, kLocalHeader);
  Put16(to, zip64 ? kVersionNeededZip64 : kVersionNeeded);
  Put16(to, entry.Flags);
  Put16(to, entry.Method);
  Put16(to, entry.Time);
  Put16(to, entry.Date);
  Put32(to, entry.Crc);
  Put32(to, zip64 ? kNone32 : static_cast<uint32_t>(entry.CompressedSize));
  Put32(to, zip64 ? kNone32 : static_cast<uint32_t>(entry.Size));
  Put16(to, static_cast<uint16_t>(entry.Name.size()));
  Put16(to, static_cast<uint16_t>(extra.size()));
  to += entry.Name;
  to += extra;
}

void PutCentralHeader(std::string& to, const TDirectoryEntry& entry) {
  const std::string extra = Zip64Extra({entry.Size, entry.CompressedSize, entry.HeaderOffset});
  Put32(to, kCentralHeader);
  Put16(to, kMadeByUnix);
  Put16(to, extra.empty() ? kVersionNeeded : kVersionNeededZip64);
  Put16(to, entry.Flags);
  Put16(to, entry.Method);
  Put16(to, entry.Time);
  Put16(to, entry.Date);
  Put32(to, entry.Crc);
  Put32(to, Field32(entry.CompressedSize));
  Put32(to, Field32(entry.Size));
  Put16(to, static_cast<uint16_t>(entry.Name.size()));
  Put16(to, static_cast<uint16_t>(extra.size()));
  Put16(to, 0);  // comment
  Put16(to, 0);  // disk
  Put16(to, 0);  // internal attributes
  Put32(to, kRegularFileMode << 16);
  Put32(to, Field32(entry.HeaderOffset));
  to += entry.Name;
  to += extra;
}

// The end of the central directory, with the zip64 records before it when the count, the
// size or the place of the directory does not fit the classic record. to holds the
// directory, which starts at directoryOffset in the archive.
void PutEnd(std::string& to, uint64_t count, uint64_t directoryOffset) {
  const uint64_t directorySize = to.size();
  if (count >= kNone16 || directorySize >= kNone32 || directoryOffset >= kNone32) {
    const uint64_t zip64End = directoryOffset + to.size();
    Put32(to, kZip64EndOfDirectory);
    Put64(to, kZip64EndOfDirectorySize - 12);
    Put16(to, kMadeByUnix);
    Put16(to, kVersionNeededZip64);
    Put32(to, 0);  // this disk
    Put32(to, 0);  // the disk of the directory
    Put64(to, count);
    Put64(to, count);
    Put64(to, directorySize);
    Put64(to, directoryOffset);
    Put32(to, kZip64Locator);
    Put32(to, 0);
    Put64(to, zip64End);
    Put32(to, 1);  // disks
  }
  const uint16_t count16 = count >= kNone16 ? kNone16 : static_cast<uint16_t>(count);
  Put32(to, kEndOfDirectory);
  Put16(to, 0);
  Put16(to, 0);
  Put16(to, count16);
  Put16(to, count16);
  Put32(to, Field32(directorySize));
  Put32(to, Field32(directoryOffset));
  Put16(to, 0);  // comment
}

}  // namespace

void WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName,
              const TByteSink& write) {
  // The archives entries are copied from stay as they are until the copy is made.
  std::vector<TZipSource::TImpl*> sources;
  for (const TZipEntry* entry : entries) {
    if (entry->Source) {
      sources.push_back(entry->Source->FImpl.get());
    }
  }
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  std::vector<std::unique_lock<std::mutex>> locks;
  for (TZipSource::TImpl* source : sources) {
    locks.emplace_back(source->Lock);
    if (!source->Unchanged()) {
      FailWrite(fileName, source->FileName + ", which it is made from, was changed meanwhile");
    }
  }

  const std::pair<uint16_t, uint16_t> now = DosTimeNow();
  uint64_t offset = 0;
  std::string header;
  auto put = [&](std::string_view bytes) {
    write(bytes);
    offset += bytes.size();
  };
  std::vector<TDirectoryEntry> written;
  written.reserve(entries.size());
  for (const TZipEntry* given : entries) {
    TDirectoryEntry& entry = written.emplace_back();
    std::string stored;
    std::optional<TZipEntry> deflated;
    // The compressed bytes: data, then the pieces of a part deflated in pieces.
    std::string_view data = given->Data;
    const std::vector<std::string>* pieces = nullptr;
    if (given->Source) {
      // Copied as it is stored in its archive, still compressed.
      const TZipSource::TImpl& source = *given->Source->FImpl;
      const TDirectoryEntry& original = source.Entries.at(given->SourceIndex);
      entry = original;
      entry.Flags &= kUtf8Flag;
      stored = source.StoredData(original);
      data = stored;
    } else {
      if (!given->Deflated) {
        // Plain entries are deflated on this thread's compressor, as the main part is.
        TDeflater deflater(fileName);
        deflater.Add(given->Data);
        deflated = deflater.Finish(given->Name);
        data = deflated->Data;
      }
      const TZipEntry::TDeflated& sizes = deflated ? *deflated->Deflated : *given->Deflated;
      pieces = &sizes.Pieces;
      entry.Method = kDeflated;
      entry.Crc = sizes.Crc;
      entry.Size = sizes.Size;
      std::tie(entry.Time, entry.Date) = now;
    }
    entry.Name = given->Name;
    if (!IsAscii(entry.Name)) {
      entry.Flags |= kUtf8Flag;
    }
    if (entry.Name.size() >= kNone16) {
      FailWrite(fileName, "the entry name " + entry.Name.substr(0, 80) + "... is too long");
    }
    entry.CompressedSize = data.size();
    if (pieces) {
      for (const std::string& piece : *pieces) {
        entry.CompressedSize += piece.size();
      }
    }
    entry.HeaderOffset = offset;
    header.clear();
    PutLocalHeader(header, entry);
    put(header);
    put(data);
    if (pieces) {
      for (const std::string& piece : *pieces) {
        put(piece);
      }
    }
  }
  const uint64_t directoryOffset = offset;
  std::string directory;
  for (const TDirectoryEntry& entry : written) {
    PutCentralHeader(directory, entry);
  }
  PutEnd(directory, written.size(), directoryOffset);
  write(directory);
}

std::string WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName) {
  std::string bytes;
  WriteZip(entries, fileName, [&](std::string_view data) { bytes += data; });
  return bytes;
}

}  // namespace merivo::wordproc
