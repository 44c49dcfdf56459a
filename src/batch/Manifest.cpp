/*
 * Writes one line of JSON for each finished record to a file kept open for the whole run. Write
 * builds the line from the driving record and its result without a lock, then appends it under
 * FLock. The driving records are held by reference and must outlive the manifest.
 */
#include <merivo/batch/Manifest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include <merivo/batch/OutputPattern.h>

namespace merivo::batch {

namespace {

nlohmann::ordered_json JsonValue(const TFieldValue& value) {
  if (const auto* text = std::get_if<std::string>(&value))
    return *text;
  if (const auto* integer = std::get_if<int64_t>(&value))
    return *integer;
  if (const auto* real = std::get_if<double>(&value))
    return *real;
  if (const auto* boolean = std::get_if<bool>(&value))
    return *boolean;
  // An empty value becomes JSON null; types without a JSON counterpart here go out as their text.
  if (std::holds_alternative<std::monostate>(value))
    return nullptr;
  return FieldValueText(value);
}

const char* StatusText(TRecordStatus status) {
  switch (status) {
    case TRecordStatus::Made:
      return "ok";
    case TRecordStatus::Skipped:
      return "skipped";
    default:
      return "failed";
  }
}

}  // namespace

TManifest::TManifest(const std::string& fileName, const TDrivingRecords& records)
    : FFileName(fileName), FRecords(records) {
  MakeFolderFor(fileName);
  // O_APPEND puts each write at the current end, so after a cut-off line is taken back the next
  // one follows the last whole line.
  FFile = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (FFile < 0)
    throw Exception("cannot write the manifest " + fileName + ": " + std::strerror(errno));
}

TManifest::~TManifest() {
  ::close(FFile);
}

void TManifest::Write(const TRecordResult& result) {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  const TRecord& values = FRecords.Values(result.Position);
  // The fields keep the query's order. Of two fields with the same name, the later value replaces
  // the earlier one.
  for (size_t i = 0; i < values.size(); ++i)
    record[FRecords.Fields()[i].Name] = JsonValue(values[i]);
  nlohmann::ordered_json problems = nlohmann::ordered_json::array();
  for (const TWRProblem& problem : result.Problems)
    problems.push_back(
        {{"problem", problem.Problem}, {"story", problem.Story}, {"text", problem.Text}});
  nlohmann::ordered_json line = {
      {"index", result.Position},
      {"record", record},
      {"output", result.Output},
      {"status", StatusText(result.Status)},
      {"unfilled", result.Unfilled},
      {"error",
       result.Error.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(result.Error)},
      {"problems", problems},
  };
  // Text that is not UTF-8 (a BLOB field) is written with replacement characters.
  const std::string text =
      line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  // Held from finding the end to the last byte: otherwise taking back a line could remove one that
  // another thread had just added.
  std::lock_guard<std::mutex> guard(FLock);
  // A line the disk has no room for is taken back whole: the manifest ends in a whole line.
  const off_t before = ::lseek(FFile, 0, SEEK_END);
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(FFile, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      const int error = n < 0 ? errno : ENOSPC;
      // True only when part of the line went out and could not be taken back. If the file had 1000
      // bytes and 300 of a 500-byte line were written, it is cut to 1000 again and the message has
      // no addition.
      const bool cut = written > 0 && (before < 0 || ::ftruncate(FFile, before) != 0);
      throw Exception("cannot write the manifest " + FFileName + ": " + std::strerror(error) +
                      (cut ? "; its last line is cut off" : ""));
    }
    written += static_cast<size_t>(n);
  }
}

}  // namespace merivo::batch
