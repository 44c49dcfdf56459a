/*
 * Opens a zip archive from a file or from memory, checks its directory, and inflates its entries
 * under limits on what they may expand to. Control runs from OpenFile or FromBytes through
 * ReadDirectory, which fills the entry list, to ReadZip, which walks that list and inflates,
 * defers or skips each entry. Later reads of a single entry go through InflateEntry. Both routes
 * end in Inflate, which pulls compressed bytes through View and hands the results to a callback.
 * The running total and the set of deferred entries are shared state, changed while the source's
 * lock is held.
 */
#include <merivo/wordproc/docx/Zip.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/FileError.h>
#include <merivo/wordproc/docx/Warnings.h>
#include <merivo/wordproc/docx/ZipArchive.h>

namespace merivo::wordproc {

using namespace zip;

namespace {

// Two letters are enough here, because ReadDirectory does the real checking. An archive without
// entries passes too, since its end record also starts with PK.
bool LooksLikeZip(const std::string& start) {
  return start.size() >= 4 && start.compare(0, 2, "PK") == 0;
}

std::string SizeText(uint64_t bytes) {
  if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0) {
    return std::to_string(bytes >> 30) + " GiB";
  }
  if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

// A name that would put the entry outside the folder it is unpacked into: absolute, with a
// drive or with a ".." segment.
bool LeadsOutside(const std::string& name) {
  if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) {
    return true;
  }
  // Both slashes separate segments, whatever the platform. For "a/.." the segments are "a" (0 to
  // 1) and ".." (2 to 4), so the name is refused, while "a..b" is one segment and passes. The last
  // segment ends at the end of the name, which sets start past it and stops the loop.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    end = end == std::string::npos ? name.size() : end;
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Where entries are read and inflated, piece by piece: one pair per thread, left
// uninitialised, so that reading a small document touches no more of them than its
// entries fill.
constexpr size_t kInflateBuffer = size_t(1) << 18;

// Input is filled when the archive is a file; one held in memory is read in place. Output is used
// for deflated entries. Plain new[] is needed to leave them uninitialised, as make_unique would
// fill them with zeros.
struct TInflateBuffers {
  std::unique_ptr<char[]> Input{new char[kInflateBuffer]};
  std::unique_ptr<char[]> Output{new char[kInflateBuffer]};
};

// Every inflation on a thread uses the same pair, so a callback must be done with its bytes when
// it returns, and must not inflate anything else on that thread meanwhile.
TInflateBuffers& InflateBuffers() {
  thread_local TInflateBuffers buffers;
  return buffers;
}

// An index past the end is shown counted from one, so index 7 in an archive of five entries reads
// "#8".
std::string EntryName(const TZipSource::TImpl& impl, uint64_t index) {
  return index < impl.Entries.size() ? impl.Entries[index].Name : "#" + std::to_string(index + 1);
}

[[noreturn]] void FailTooLarge(const TZipSource::TImpl& impl, const std::string& name) {
  FailRead(impl.FileName, "the entry " + name + " expands beyond " +
                              SizeText(impl.Limits.MaxEntrySize) + " (zip bomb)");
}

[[noreturn]] void FailDamaged(const std::string& fileName, const std::string& fault) {
  FailRead(fileName, "the zip archive is truncated or damaged (" + fault + ")");
}

// The sizes and offset a zip64 extra field holds for the fields of entry marked as held
// there, in the order the format gives them.
bool ReadZip64Extra(const char* extra, size_t length, TDirectoryEntry& entry, bool hasOffset) {
  for (size_t at = 0; at + 4 <= length;) {
    const uint16_t id = Get16(extra + at);
    const size_t size = Get16(extra + at + 2);
    const char* field = extra + at + 4;
    at += 4 + size;
    // Checked before the field is read, so that a length running past the extra data is refused
    // rather than followed.
    if (at > length) {
      return false;
    }
    if (id != kZip64Extra) {
      continue;
    }
    size_t used = 0;
    // Only marked values take up space in the field. With Size and HeaderOffset marked but
    // CompressedSize given as 100, the field holds 16 bytes: the first 8 are Size, the next 8
    // HeaderOffset. Changing the order of this list would assign them wrongly.
    for (uint64_t* value : {&entry.Size, &entry.CompressedSize, &entry.HeaderOffset}) {
      if (value == &entry.HeaderOffset && !hasOffset) {
        break;
      }
      if (*value != kNone32) {
        continue;
      }
      if (used + 8 > size) {
        return false;
      }
      *value = Get64(field + used);
      used += 8;
    }
    return true;
  }
  // Without a zip64 field the 32-bit values must stand by themselves, so a mark still in place
  // means that a value is missing.
  return entry.Size != kNone32 && entry.CompressedSize != kNone32 &&
         (!hasOffset || entry.HeaderOffset != kNone32);
}

// Inflates entry index, handing its bytes to take piece by piece, and returns its size;
// stops and returns nullopt once it passes maxSize. EOleException when it is damaged or
// its checksum does not match.
template <typename F>
std::optional<uint64_t> Inflate(const TZipSource::TImpl& impl, uint64_t index, uint64_t maxSize,
                                F take) {
  const TDirectoryEntry& entry = impl.Entries[index];
  const std::string& name = entry.Name;
  if (entry.Flags & kEncryptedFlag) {
    FailRead(impl.FileName, "the entry " + name + " cannot be read: it is encrypted");
  }
  if (entry.Method != kStored && entry.Method != kDeflated) {
    FailRead(impl.FileName, "the entry " + name + " cannot be read: its compression method (" +
                                std::to_string(entry.Method) + ") is not supported");
  }
  auto damaged = [&](const std::string& fault) {
    FailRead(impl.FileName, "the entry " + name + " is damaged: " + fault);
  };
  TInflateBuffers& buffers = InflateBuffers();
  char* const output = buffers.Output.get();
  z_stream z{};
  const bool deflated = entry.Method == kDeflated;
  // The negative window size tells zlib to expect raw deflate data, without a zlib header or
  // trailer, which is how zip stores it.
  if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    damaged("it cannot be inflated");
  }
  // Frees zlib's state on every way out from here on: the normal end, the early return at the
  // limit, and exceptions from reading, from damaged data or from take. A stored entry has no such
  // state, so Z is null.
  struct TEnd {
    z_stream* Z;
    ~TEnd() {
      if (Z) {
        inflateEnd(Z);
      }
    }
  } end{deflated ? &z : nullptr};
  uint64_t size = 0;
  uLong crc = crc32(0, nullptr, 0);
  uint64_t offset = entry.DataOffset;
  uint64_t left = entry.CompressedSize;
  bool finished = false;
  // Each round takes at most kInflateBuffer compressed bytes. An empty stored entry still makes
  // one round, so take is called with a length of zero and must accept that.
  while (!finished) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(left, kInflateBuffer));
    const char* input = impl.View(offset, count, buffers.Input.get());
    offset += count;
    left -= count;
    if (!deflated) {
      size += count;
      // Tested before take is called, so that the callback gets no piece that passes the limit.
      // The same order holds for deflated data below.
      if (size > maxSize) {
        return std::nullopt;
      }
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(input), count);
      take(input, count);
      finished = left == 0;
      continue;
    }
    // zlib declares its input pointer without const but does not write through it; for an archive
    // in memory it points straight into Bytes.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    z.avail_in = static_cast<uInt>(count);
    // One piece of input can expand to many pieces of output, so inflate is called again as long
    // as it fills the output buffer. If the data ended exactly at a full buffer, the extra call
    // makes no progress and returns Z_BUF_ERROR, which is therefore no fault: it yields 0 bytes,
    // leaves avail_out above zero and ends the loop.
    do {
      z.next_out = reinterpret_cast<Bytef*>(output);
      z.avail_out = static_cast<uInt>(kInflateBuffer);
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        damaged(z.msg ? z.msg : "invalid compressed data");
      }
      const size_t got = kInflateBuffer - z.avail_out;
      size += got;
      if (size > maxSize) {
        return std::nullopt;
      }
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(output), got);
      take(output, got);
      finished = result == Z_STREAM_END;
    } while (!finished && z.avail_out == 0);
    // All the compressed bytes are used up but the deflate stream has not reached its end mark.
    // Without this test the outer loop would go on for ever with empty input.
    if (!finished && left == 0) {
      damaged("its compressed data ends early");
    }
  }
  if (crc != entry.Crc) {
    damaged("its checksum does not match");
  }
  return size;
}

// Inflates entry index as Inflate does, counted against the limits with the entries
// counted before it; it must give the size the archive declares.
template <typename F>
void InflateCounted(TZipSource::TImpl& impl, uint64_t index, F take) {
  const TDirectoryEntry& entry = impl.Entries[index];
  // Cannot wrap below zero: an entry is added to Total only after it has stayed within what was
  // left.
  const uint64_t left = impl.Limits.MaxTotalSize - impl.Total;
  const std::optional<uint64_t> size =
      Inflate(impl, index, std::min(impl.Limits.MaxEntrySize, left), take);
  // Tells which limit was hit. With the default limits and 1.5 GiB already counted, 512 MiB are
  // left, less than the 1 GiB an entry may have, so the total is to blame. With 1 GiB or more left
  // it is the entry's own size.
  if (!size && left < impl.Limits.MaxEntrySize) {
    FailRead(impl.FileName, "its entries expand beyond " + SizeText(impl.Limits.MaxTotalSize) +
                                " in all (zip bomb)");
  }
  if (!size) {
    FailTooLarge(impl, entry.Name);
  }
  if (*size != entry.Size) {
    FailRead(impl.FileName, "the entry " + entry.Name + " is truncated");
  }
  impl.Total += *size;
}

// Inflates entry index, counted when it has not been yet.
template <typename F>
void InflateEntry(TZipSource::TImpl& impl, uint64_t index, F take) {
  // The offsets in Entries describe the file as it was when opened, so they are not used on a file
  // that has changed since. Callers hold the lock, because Deferred and Total may change below.
  if (!impl.Unchanged()) {
    FailRead(impl.FileName, "the file was changed while it was open");
  }
  if (index >= impl.Entries.size()) {
    FailRead(impl.FileName, "the archive holds no entry " + EntryName(impl, index));
  }
  // Erasing the index marks the entry as counted, so that reading it again does not add to Total.
  // Entries inflated by ReadZip are not in the set and are held to the limit for a single entry.
  if (impl.Deferred.erase(index) > 0) {
    InflateCounted(impl, index, take);
  } else if (!Inflate(impl, index, impl.Limits.MaxEntrySize, take)) {
    FailTooLarge(impl, impl.Entries[index].Name);
  }
}

}  // namespace

TZipSource::TImpl::~TImpl() {
  if (Fd >= 0) {
    close(Fd);
  }
}

// The pointer stays good as long as Bytes or scratch is left alone. Archives in memory are not
// copied, which leaves scratch untouched.
const char* TZipSource::TImpl::View(uint64_t offset, size_t size, char* scratch) const {
  if (Fd < 0) {
    CheckInside(offset, size);
    return Bytes.data() + offset;
  }
  ReadAt(offset, size, scratch);
  return scratch;
}

void TZipSource::TImpl::CheckInside(uint64_t offset, size_t size) const {
  // Compares with what remains instead of adding offset and size, which could overflow. In an
  // archive of 100 bytes, 20 bytes from offset 90 fail because 20 is more than 10; zero bytes from
  // offset 100 pass.
  if (offset > ArchiveSize || size > ArchiveSize - offset) {
    FailDamaged(FileName, "it ends before the data it points to");
  }
}

void TZipSource::TImpl::ReadAt(uint64_t offset, size_t size, char* to) const {
  CheckInside(offset, size);
  if (Fd < 0) {
    std::copy_n(Bytes.data() + offset, size, to);
    return;
  }
  // pread may return fewer bytes than asked for, so it is repeated until all are there, and an
  // interrupted call is simply retried. A result of 0 means that the file is now shorter than
  // ArchiveSize.
  for (size_t done = 0; done < size;) {
    const ssize_t got = pread(Fd, to + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      FailRead(FileName, got < 0 ? std::string("the file cannot be read: ") + std::strerror(errno)
                                 : "the file was changed while it was open");
    }
    done += static_cast<size_t>(got);
  }
}

std::string TZipSource::TImpl::StoredData(const TDirectoryEntry& entry) const {
  // ReadDirectory has checked that CompressedSize fits before the central directory, so this
  // allocation cannot exceed the archive's size.
  std::string data(entry.CompressedSize, '\0');
  ReadAt(entry.DataOffset, data.size(), data.data());
  return data;
}

bool TZipSource::TImpl::Unchanged() const {
  struct stat now;
  // A failing fstat counts as a change.
  return Fd < 0 || (fstat(Fd, &now) == 0 && now.st_size == Opened.st_size &&
                    now.st_mtim.tv_sec == Opened.st_mtim.tv_sec &&
                    now.st_mtim.tv_nsec == Opened.st_mtim.tv_nsec);
}

void TZipSource::TImpl::ReadDirectory() {
  // The end of central directory record: the last one in the file, after which at most
  // its comment follows.
  const size_t tailSize =
      static_cast<size_t>(std::min<uint64_t>(ArchiveSize, kEndOfDirectorySize + kNone16));
  std::string tail(tailSize, '\0');
  ReadAt(ArchiveSize - tailSize, tailSize, tail.data());
  size_t end = std::string::npos;
  // Searches backwards, starting one above the last place where a whole record fits, because the
  // condition lowers at before the body runs. A tail of 22 bytes starts at 1 and tests place 0; a
  // shorter one starts at 0 and tests nothing. A signature whose comment length runs past the end
  // is passed over.
  for (size_t at = tailSize >= kEndOfDirectorySize ? tailSize - kEndOfDirectorySize + 1 : 0;
       at-- > 0;) {
    if (Get32(&tail[at]) == kEndOfDirectory &&
        at + kEndOfDirectorySize + Get16(&tail[at + 20]) <= tailSize) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) {
    FailDamaged(FileName, "no end of central directory");
  }
  const uint64_t endOffset = ArchiveSize - tailSize + end;
  const char* record = &tail[end];
  uint64_t count = Get16(record + 10);
  uint64_t directorySize = Get32(record + 12);
  uint64_t directoryOffset = Get32(record + 16);
  uint64_t directoryEnd = endOffset;
  // Both disk numbers must be 0, and the entries on this disk must be all the entries.
  if (Get16(record + 4) != 0 || Get16(record + 6) != 0 || Get16(record + 8) != count) {
    FailDamaged(FileName, "it spans several disks");
  }
  // A zip64 end record, which a locator right before the classic one points to, holds
  // the values that count; the classic record may hold them too, or only marks.
  const bool marked = count == kNone16 || directorySize == kNone32 || directoryOffset == kNone32;
  char locator[kZip64LocatorSize];
  if (endOffset >= kZip64LocatorSize) {
    ReadAt(endOffset - kZip64LocatorSize, kZip64LocatorSize, locator);
  }
  // The size is tested again because locator has not been filled when there is no room for one.
  if (endOffset >= kZip64LocatorSize && Get32(locator) == kZip64Locator) {
    const uint64_t zip64End = Get64(locator + 8);
    char zip64[kZip64EndOfDirectorySize];
    // The first comparison keeps the subtraction in the second from wrapping. Together they make
    // sure that the whole zip64 record lies before its locator.
    if (zip64End > endOffset - kZip64LocatorSize ||
        endOffset - kZip64LocatorSize - zip64End < kZip64EndOfDirectorySize) {
      FailDamaged(FileName, "the zip64 end of central directory lies outside the file");
    }
    ReadAt(zip64End, kZip64EndOfDirectorySize, zip64);
    if (Get32(zip64) != kZip64EndOfDirectory) {
      FailDamaged(FileName, "no zip64 end of central directory where its locator points");
    }
    count = Get64(zip64 + 32);
    directorySize = Get64(zip64 + 40);
    directoryOffset = Get64(zip64 + 48);
    // With zip64 the directory is followed by the zip64 record instead of the classic one, so the
    // fit is measured against that.
    directoryEnd = zip64End;
  } else if (marked) {
    FailDamaged(FileName, "no zip64 end of central directory");
  }
  // The directory must end exactly where its end record begins. This also bounds the allocations
  // below: directorySize cannot exceed the archive, and count cannot exceed the headers that fit,
  // so 460 bytes allow at most 10 entries of 46.
  if (directoryOffset > directoryEnd || directorySize != directoryEnd - directoryOffset ||
      count > directorySize / kCentralHeaderSize) {
    FailDamaged(FileName, "the central directory does not fit the file");
  }
  std::string directory(directorySize, '\0');
  ReadAt(directoryOffset, directory.size(), directory.data());
  Entries.reserve(count);
  size_t at = 0;
  // At the top of each round at is no more than directory.size(), so the subtractions below do not
  // wrap. An entry's place in Entries is the index that Deferred, SourceIndex and Read use.
  for (uint64_t i = 0; i < count; ++i) {
    const std::string which = "entry " + std::to_string(i + 1);
    const char* header = directory.data() + at;
    if (directory.size() - at < kCentralHeaderSize || Get32(header) != kCentralHeader) {
      FailDamaged(FileName, which + " of the central directory");
    }
    const size_t nameLength = Get16(header + 28);
    const size_t extraLength = Get16(header + 30);
    const size_t recordSize = kCentralHeaderSize + nameLength + extraLength + Get16(header + 32);
    if (directory.size() - at < recordSize) {
      FailDamaged(FileName, which + " of the central directory");
    }
    TDirectoryEntry entry;
    entry.Flags = Get16(header + 8);
    entry.Method = Get16(header + 10);
    entry.Time = Get16(header + 12);
    entry.Date = Get16(header + 14);
    entry.Crc = Get32(header + 16);
    entry.CompressedSize = Get32(header + 20);
    entry.Size = Get32(header + 24);
    entry.HeaderOffset = Get32(header + 42);
    entry.Name.assign(header + kCentralHeaderSize, nameLength);
    // Must come before the offset and the compressed size are used, as either may still be only a
    // mark.
    if (!ReadZip64Extra(header + kCentralHeaderSize + nameLength, extraLength, entry, true)) {
      FailDamaged(FileName, which + ": its zip64 sizes are missing");
    }
    // The local header must name the same entry, and the data must end before the
    // central directory begins.
    char local[kLocalHeaderSize];
    if (entry.HeaderOffset > directoryOffset ||
        directoryOffset - entry.HeaderOffset < kLocalHeaderSize) {
      FailDamaged(FileName, which + ": its local header lies outside the file");
    }
    ReadAt(entry.HeaderOffset, kLocalHeaderSize, local);
    const size_t localName = Get16(local + 26);
    // Uses the local header's own extra length, which may differ from the central one: this
    // library's writer puts other values into each.
    entry.DataOffset = entry.HeaderOffset + kLocalHeaderSize + localName + Get16(local + 28);
    std::string name(localName, '\0');
    // The test of DataOffset here keeps the subtraction in the next check from wrapping. Sizes and
    // checksum of the local header are not compared, since an archive written as a stream may hold
    // zeros there.
    if (Get32(local) != kLocalHeader || Get16(local + 8) != entry.Method ||
        localName != nameLength || entry.DataOffset > directoryOffset) {
      FailDamaged(FileName, which + ": its local header does not match the central directory");
    }
    ReadAt(entry.HeaderOffset + kLocalHeaderSize, localName, name.data());
    if (name != entry.Name || entry.CompressedSize > directoryOffset - entry.DataOffset) {
      FailDamaged(FileName, which + ": its local header does not match the central directory");
    }
    Entries.push_back(std::move(entry));
    at += recordSize;
  }
}

TZipSource::TZipSource(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

// Defined here, where TImpl is complete, because unique_ptr needs the full type to delete it.
TZipSource::~TZipSource() = default;

std::shared_ptr<TZipSource> TZipSource::OpenFile(const std::string& path,
                                                 const std::string& fileName,
                                                 const TZipLimits& limits) {
  auto impl = std::make_unique<TImpl>();
  impl->FileName = fileName;
  impl->Limits = limits;
  // From here on impl owns the descriptor, so any exception below closes it.
  impl->Fd = OpenRegularFile(path, fileName);
  fstat(impl->Fd, &impl->Opened);
  impl->ArchiveSize = static_cast<uint64_t>(impl->Opened.st_size);
  std::string start(4, '\0');
  // A failed read gives -1, which becomes a length of 0; the file is then refused as no zip
  // archive.
  start.resize(std::max<ssize_t>(0, pread(impl->Fd, start.data(), start.size(), 0)));
  if (impl->ArchiveSize == 0) {
    FailRead(fileName, "the file is empty");
  }
  if (!LooksLikeZip(start)) {
    FailRead(fileName, "the file is not a zip archive");
  }
  impl->ReadDirectory();
  // make_shared cannot reach the private constructor, hence new.
  return std::shared_ptr<TZipSource>(new TZipSource(std::move(impl)));
}

std::shared_ptr<TZipSource> TZipSource::FromBytes(std::string bytes, const std::string& fileName,
                                                  const TZipLimits& limits) {
  if (bytes.empty()) {
    FailRead(fileName, "the file is empty");
  }
  if (!LooksLikeZip(bytes.substr(0, 4))) {
    FailRead(fileName, "the file is not a zip archive");
  }
  auto impl = std::make_unique<TImpl>();
  impl->FileName = fileName;
  impl->Limits = limits;
  // Fd stays -1, which is how the other methods know to read from Bytes. Bytes and ArchiveSize
  // must be set before ReadDirectory runs.
  impl->Bytes = std::move(bytes);
  impl->ArchiveSize = impl->Bytes.size();
  impl->ReadDirectory();
  return std::shared_ptr<TZipSource>(new TZipSource(std::move(impl)));
}

const std::string& TZipSource::FileName() const {
  return FImpl->FileName;
}

std::string TZipSource::Read(uint64_t index) const {
  std::lock_guard<std::mutex> lock(FImpl->Lock);
  std::string data;
  InflateEntry(*FImpl, index, [&](const char* bytes, size_t size) { data.append(bytes, size); });
  return data;
}

// The checksum and, on a counted read, the size are compared after the last piece, so take has
// already had the bytes when a mismatch raises. The caller must discard them in that case.
void TZipSource::ReadInPieces(uint64_t index,
                              const std::function<void(const char*, size_t)>& take) const {
  std::lock_guard<std::mutex> lock(FImpl->Lock);
  InflateEntry(*FImpl, index, take);
}

std::vector<TZipEntry> ReadZip(const std::shared_ptr<TZipSource>& source,
                               const std::function<bool(const std::string&)>& keep,
                               const std::function<bool(const std::string&)>& defer,
                               const std::function<TEntryBytes(const std::string&)>& watch) {
  TZipSource::TImpl& impl = *source->FImpl;
  // Held until the whole archive has been walked, so keep, defer, watch and the watchers must not
  // read from this source.
  std::lock_guard<std::mutex> lock(impl.Lock);
  const std::string& fileName = impl.FileName;
  std::vector<TZipEntry> entries;
  std::map<std::string, std::string> seen;  // lower-case name -> name
  for (uint64_t i = 0; i < impl.Entries.size(); ++i) {
    const std::string& name = impl.Entries[i].Name;
    if (name.empty() || name.back() == '/') {
      continue;
    }
    // Entries left out here or above are neither inflated nor counted, and their names do not take
    // part in the search for duplicates.
    if (LeadsOutside(name)) {
      // Not named after the file: a word processor opened by a report reads a copy of it.
      Warn("the entry " + name + " has a name that leads outside the document; it was left out");
      continue;
    }
    const auto [at, added] = seen.emplace(LowerCase(name), name);
    if (!added) {
      FailRead(fileName, at->second == name
                             ? "the zip archive holds the entry " + name + " twice"
                             : "the zip archive holds the entries " + at->second + " and " + name +
                                   ", whose names differ only in letter case");
    }
    TZipEntry entry{name, {}};
    // defer goes first: keep and watch are not asked about an entry it accepts.
    const bool deferred = defer && defer(name);
    const bool held = !deferred && keep(name);
    if (deferred) {
      impl.Deferred.insert(i);
    } else {
      const TEntryBytes watcher = watch ? watch(name) : TEntryBytes();
      // An entry that is neither held nor watched is inflated all the same, so that its size
      // counts and damage shows now rather than when it is read later.
      InflateCounted(impl, i, [&](const char* bytes, size_t length) {
        if (held) {
          entry.Data.append(bytes, length);
        }
        if (watcher) {
          watcher(bytes, length);
        }
      });
    }
    // The shared pointer keeps the archive open as long as such an entry lives. A held entry has
    // no Source, so WriteZip compresses its Data anew.
    if (!held) {
      entry.Source = source;
      entry.SourceIndex = i;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<TZipEntry> ReadZip(const std::string& bytes, const std::string& fileName,
                               const TZipLimits& limits) {
  // Since every entry is held, none refers to the source, and it goes away with its copy of the
  // bytes when this returns.
  return ReadZip(TZipSource::FromBytes(bytes, fileName, limits),
                 [](const std::string&) { return true; });
}

}  // namespace merivo::wordproc
