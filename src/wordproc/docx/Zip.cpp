#include "wordproc/docx/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "framework/SysUtils.h"
#include "wordproc/docx/AtomicFile.h"
#include "wordproc/docx/Deflate.h"
#include "wordproc/docx/FileError.h"
#include "wordproc/docx/Warnings.h"

namespace merivo::wordproc {

namespace {

std::string ErrorText(zip_error_t* error) {
  return zip_error_strerror(error);
}

struct TFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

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

// Where entries are inflated, piece by piece: one per thread, left uninitialised, so that
// reading a small document touches no more of it than its entries fill.
constexpr size_t kInflateBuffer = size_t(1) << 18;

char* InflateBuffer() {
  thread_local const std::unique_ptr<char[]> buffer(new char[kInflateBuffer]);
  return buffer.get();
}

}  // namespace

struct TZipSource::TImpl {
  std::string FileName;
  TZipLimits Limits;
  std::string Bytes;        // the archive, when it is held in memory
  int Fd = -1;              // the open file, when it is read from one (libzip closes it)
  struct stat Opened = {};  // the file as it was when opened
  zip_t* Archive = nullptr;
  std::mutex Lock;
  uint64_t Total = 0;  // what the entries counted so far expand to
  // The entries not inflated yet when the archive was read, with the sizes it declares.
  std::map<uint64_t, uint64_t> Deferred;

  ~TImpl() {
    if (Archive) {
      zip_discard(Archive);
    }
  }

  void Open(zip_source_t* source) {
    zip_error_t error;
    zip_error_init(&error);
    Archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!Archive) {
      zip_source_free(source);
      const int code = zip_error_code_zip(&error);
      std::string text = ErrorText(&error);
      zip_error_fini(&error);
      if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
        FailRead(FileName, "the zip archive is truncated or damaged (" + text + ")");
      }
      FailRead(FileName, "the zip archive cannot be opened (" + text + ")");
    }
    zip_error_fini(&error);
  }

  // Inflates entry index, handing its bytes to take piece by piece, and returns its size;
  // stops and returns nullopt once it passes maxSize. EOleException when it is damaged.
  template <typename F>
  std::optional<uint64_t> Inflate(uint64_t index, const std::string& name, uint64_t maxSize,
                                  F take) {
    std::unique_ptr<zip_file_t, TFileCloser> file(zip_fopen_index(Archive, index, 0));
    if (!file) {
      FailRead(FileName,
               "the entry " + name + " cannot be read: " + ErrorText(zip_get_error(Archive)));
    }
    char* const buffer = InflateBuffer();
    uint64_t size = 0;
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), buffer, kInflateBuffer);
      if (got < 0) {
        FailRead(FileName,
                 "the entry " + name + " is damaged: " + ErrorText(zip_file_get_error(file.get())));
      }
      if (got == 0) {
        return size;
      }
      size += got;
      if (size > maxSize) {
        return std::nullopt;
      }
      take(buffer, static_cast<size_t>(got));
    }
  }

  [[noreturn]] void FailEntryTooLarge(const std::string& name) const {
    FailRead(FileName, "the entry " + name + " expands beyond " + SizeText(Limits.MaxEntrySize) +
                           " (zip bomb)");
  }

  // Inflates entry index as Inflate does, counted against the limits with the entries
  // counted before it; it must give the size the archive declares.
  template <typename F>
  void InflateCounted(uint64_t index, const std::string& name, uint64_t declaredSize, F take) {
    const uint64_t left = Limits.MaxTotalSize - Total;
    const std::optional<uint64_t> size =
        Inflate(index, name, std::min(Limits.MaxEntrySize, left), take);
    if (!size && left < Limits.MaxEntrySize) {
      FailRead(FileName,
               "its entries expand beyond " + SizeText(Limits.MaxTotalSize) + " in all (zip bomb)");
    }
    if (!size) {
      FailEntryTooLarge(name);
    }
    if (*size != declaredSize) {
      FailRead(FileName, "the entry " + name + " is truncated");
    }
    Total += *size;
  }

  // Inflates entry index, counted when it has not been yet.
  template <typename F>
  void InflateEntry(uint64_t index, F take) {
    if (!Unchanged()) {
      FailRead(FileName, "the file was changed while it was open");
    }
    const char* found = zip_get_name(Archive, index, 0);
    const std::string name = found ? found : "#" + std::to_string(index + 1);
    if (auto deferred = Deferred.find(index); deferred != Deferred.end()) {
      const uint64_t declaredSize = deferred->second;
      Deferred.erase(deferred);
      InflateCounted(index, name, declaredSize, take);
    } else if (!Inflate(index, name, Limits.MaxEntrySize, take)) {
      FailEntryTooLarge(name);
    }
  }

  // Whether the file still is as it was opened (an archive in memory always is).
  bool Unchanged() const {
    struct stat now;
    return Fd < 0 || (fstat(Fd, &now) == 0 && now.st_size == Opened.st_size &&
                      now.st_mtim.tv_sec == Opened.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == Opened.st_mtim.tv_nsec);
  }
};

TZipSource::TZipSource(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

TZipSource::~TZipSource() = default;

std::shared_ptr<TZipSource> TZipSource::OpenFile(const std::string& path,
                                                 const std::string& fileName,
                                                 const TZipLimits& limits) {
  auto impl = std::make_unique<TImpl>();
  impl->FileName = fileName;
  impl->Limits = limits;
  const int fd = OpenRegularFile(path, fileName);
  fstat(fd, &impl->Opened);
  std::string start(4, '\0');
  start.resize(std::max<ssize_t>(0, pread(fd, start.data(), start.size(), 0)));
  const char* fault = impl->Opened.st_size == 0 ? "the file is empty"
                      : !LooksLikeZip(start)    ? "the file is not a zip archive"
                                                : nullptr;
  FILE* file = fault ? nullptr : fdopen(fd, "rb");
  if (!file) {
    close(fd);
    FailRead(fileName, fault ? fault : "the file cannot be read");
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
  if (!source) {
    std::fclose(file);
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    FailRead(fileName, text);
  }
  zip_error_fini(&error);
  impl->Fd = fd;
  impl->Open(source);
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
  impl->Bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(impl->Bytes.data(), impl->Bytes.size(), 0, &error);
  if (!source) {
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    FailRead(fileName, text);
  }
  zip_error_fini(&error);
  impl->Open(source);
  return std::shared_ptr<TZipSource>(new TZipSource(std::move(impl)));
}

const std::string& TZipSource::FileName() const {
  return FImpl->FileName;
}

std::string TZipSource::Read(uint64_t index) const {
  std::lock_guard<std::mutex> lock(FImpl->Lock);
  std::string data;
  FImpl->InflateEntry(index, [&](const char* bytes, size_t size) { data.append(bytes, size); });
  return data;
}

void TZipSource::ReadInPieces(uint64_t index,
                              const std::function<void(const char*, size_t)>& take) const {
  std::lock_guard<std::mutex> lock(FImpl->Lock);
  FImpl->InflateEntry(index, take);
}

std::vector<TZipEntry> ReadZip(const std::shared_ptr<TZipSource>& source,
                               const std::function<bool(const std::string&)>& keep,
                               const std::function<bool(const std::string&)>& defer) {
  TZipSource::TImpl& impl = *source->FImpl;
  std::lock_guard<std::mutex> lock(impl.Lock);
  const std::string& fileName = impl.FileName;
  std::vector<TZipEntry> entries;
  std::map<std::string, std::string> seen;  // lower-case name -> name
  const zip_int64_t count = zip_get_num_entries(impl.Archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(impl.Archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE)) {
      FailRead(fileName, "the zip archive is damaged (entry " + std::to_string(i + 1) + ")");
    }
    std::string name = stat.name;
    if (name.empty() || name.back() == '/') {
      continue;
    }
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
    const bool deferred = defer && defer(name);
    const bool held = !deferred && keep(name);
    if (deferred) {
      impl.Deferred[static_cast<uint64_t>(i)] = stat.size;
    } else {
      impl.InflateCounted(i, name, stat.size, [&](const char* bytes, size_t length) {
        if (held) {
          entry.Data.append(bytes, length);
        }
      });
    }
    if (!held) {
      entry.Source = source;
      entry.SourceIndex = static_cast<uint64_t>(i);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<TZipEntry> ReadZip(const std::string& bytes, const std::string& fileName,
                               const TZipLimits& limits) {
  return ReadZip(TZipSource::FromBytes(bytes, fileName, limits),
                 [](const std::string&) { return true; });
}

namespace {

// A source handing libzip an entry that is already deflated, so that it is copied into
// the archive without being compressed again.
zip_int64_t DeflatedSource(void* userData, void* data, zip_uint64_t length,
                           zip_source_cmd_t command) {
  auto& source = *static_cast<std::pair<const TZipEntry*, size_t>*>(userData);
  const TZipEntry& entry = *source.first;
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source.second = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const size_t count = std::min<size_t>(length, entry.Data.size() - source.second);
      std::copy_n(entry.Data.data() + source.second, count, static_cast<char*>(data));
      source.second += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      stat->size = entry.Deflated->Size;
      stat->comp_size = entry.Data.size();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->crc = entry.Deflated->Crc;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

}  // namespace

std::string WriteZip(const std::vector<const TZipEntry*>& entries, const std::string& fileName) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) {
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    FailWrite(fileName, text);
  }
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(target);
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    FailWrite(fileName, text);
  }
  zip_error_fini(&error);
  // The archives entries are copied from stay as they are until the copy is closed.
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
      zip_discard(archive);
      FailWrite(fileName, source->FileName + ", which it is made from, was changed meanwhile");
    }
  }
  // The buffer must outlive the archive so that the written bytes can be read back.
  zip_source_keep(target);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, zip_source_free);

  auto fail = [&](const std::string& what) {
    std::string text = what + ": " + ErrorText(zip_get_error(archive));
    zip_discard(archive);
    FailWrite(fileName, text);
  };
  // The entries given plain, deflated here as the main part is (on this thread's
  // compressor, which libzip would set up anew for each entry).
  std::vector<TZipEntry> compressed;
  compressed.reserve(entries.size());
  // The read positions of the deflated entries, which their sources use until the close.
  std::vector<std::pair<const TZipEntry*, size_t>> deflated;
  deflated.reserve(entries.size());
  for (const TZipEntry* entry : entries) {
    if (!entry->Source && !entry->Deflated) {
      TDeflater deflater(fileName);
      deflater.Add(entry->Data);
      entry = &compressed.emplace_back(deflater.Finish(entry->Name));
    }
    zip_source_t* part = nullptr;
    if (entry->Source) {
      part = zip_source_zip(archive, entry->Source->FImpl->Archive, entry->SourceIndex, 0, 0, -1);
    } else {
      deflated.emplace_back(entry, 0);
      part = zip_source_function(archive, DeflatedSource, &deflated.back());
    }
    if (!part) {
      fail(entry->Name);
    }
    zip_int64_t index = zip_file_add(archive, entry->Name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(part);
      fail(entry->Name);
    }
    if (!entry->Source && zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 6) != 0) {
      fail(entry->Name);
    }
  }
  if (zip_close(archive) != 0) {
    fail("the archive cannot be written");
  }

  std::string bytes;
  if (zip_source_open(target) != 0 || zip_source_seek(target, 0, SEEK_END) != 0) {
    FailWrite(fileName, "the archive cannot be read back");
  }
  const zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  bytes.resize(size > 0 ? size : 0);
  const zip_int64_t got = zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  if (got != size) {
    FailWrite(fileName, "the archive cannot be read back");
  }
  return bytes;
}

}  // namespace merivo::wordproc
