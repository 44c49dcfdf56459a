#include "wordproc/docx/Zip.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <set>

#include "wordproc/docx/FileError.h"

namespace merivo::wordproc {

namespace {

std::string ErrorText(zip_error_t* error) {
  return zip_error_strerror(error);
}

struct TZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool LooksLikeZip(const std::string& bytes) {
  return bytes.size() >= 4 && bytes.compare(0, 2, "PK") == 0;
}

std::string ReadEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                      const std::string& fileName, const TZipLimits& limits) {
  const std::string name = stat.name;
  const uint64_t allowed = std::min(limits.MaxEntrySize, limits.MaxRatio * stat.comp_size);
  if (stat.size > limits.MaxEntrySize) {
    FailRead(fileName, "the entry " + name + " expands beyond the size limit (zip bomb)");
  }
  if (stat.size > allowed) {
    FailRead(fileName, "the entry " + name + " expands more than " +
                           std::to_string(limits.MaxRatio) +
                           " times its compressed size (zip bomb)");
  }
  std::unique_ptr<zip_file_t, TFileCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) {
    FailRead(fileName,
             "the entry " + name + " cannot be read: " + ErrorText(zip_get_error(archive)));
  }
  // The sizes in the archive may lie: count what really comes out.
  std::string data;
  data.reserve(stat.size);
  char buffer[1 << 16];
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      FailRead(fileName,
               "the entry " + name + " is damaged: " + ErrorText(zip_file_get_error(file.get())));
    }
    if (got == 0) {
      break;
    }
    if (data.size() + got > allowed) {
      FailRead(fileName, "the entry " + name + " expands beyond its limit (zip bomb)");
    }
    data.append(buffer, got);
  }
  if (data.size() != stat.size) {
    FailRead(fileName, "the entry " + name + " is truncated");
  }
  return data;
}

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

std::vector<TZipEntry> ReadZip(const std::string& bytes, const std::string& fileName,
                               const TZipLimits& limits) {
  if (bytes.empty()) {
    FailRead(fileName, "the file is empty");
  }
  if (!LooksLikeZip(bytes)) {
    FailRead(fileName, "the file is not a zip archive");
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    FailRead(fileName, text);
  }
  std::unique_ptr<zip_t, TZipCloser> archive(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    std::string text = ErrorText(&error);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
      FailRead(fileName, "the zip archive is truncated or damaged (" + text + ")");
    }
    FailRead(fileName, "the zip archive cannot be opened (" + text + ")");
  }
  zip_error_fini(&error);

  std::vector<TZipEntry> entries;
  std::set<std::string> seen;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
      FailRead(fileName, "the zip archive is damaged (entry " + std::to_string(i + 1) + ")");
    }
    std::string name = stat.name;
    if (name.empty() || name.back() == '/') {
      continue;
    }
    if (!seen.insert(name).second) {
      FailRead(fileName, "the zip archive holds the entry " + name + " twice");
    }
    entries.push_back({name, ReadEntry(archive.get(), i, stat, fileName, limits)});
  }
  return entries;
}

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
  // The buffer must outlive the archive so that the written bytes can be read back.
  zip_source_keep(target);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, zip_source_free);

  auto fail = [&](const std::string& what) {
    std::string text = what + ": " + ErrorText(zip_get_error(archive));
    zip_discard(archive);
    FailWrite(fileName, text);
  };
  // The read positions of the deflated entries, which their sources use until the close.
  std::vector<std::pair<const TZipEntry*, size_t>> deflated;
  deflated.reserve(entries.size());
  for (const TZipEntry* entry : entries) {
    zip_source_t* part = nullptr;
    if (entry->Deflated) {
      deflated.emplace_back(entry, 0);
      part = zip_source_function(archive, DeflatedSource, &deflated.back());
    } else {
      part = zip_source_buffer(archive, entry->Data.data(), entry->Data.size(), 0);
    }
    if (!part) {
      fail(entry->Name);
    }
    zip_int64_t index = zip_file_add(archive, entry->Name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(part);
      fail(entry->Name);
    }
    if (zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 6) != 0) {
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
