#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <merivo/batch/DrivingRecords.h>
#include <merivo/core/Problems.h>
#include <merivo/framework/Export.h>

namespace merivo::batch {

enum class TRecordStatus { Made, Skipped, Failed };

// What became of one record.
struct MERIVO_EXPORT TRecordResult {
  size_t Position = 0;  // in the driving query, from 0
  std::string Output;
  TRecordStatus Status = TRecordStatus::Made;
  std::vector<std::string> Unfilled;  // the tags its report left unfilled, as written
  std::vector<TWRProblem> Problems;   // the problems its report met
  std::string Error;                  // why it failed
};

// The manifest of a run: one JSON line per record, written as each record finishes, with
// its index, the record's fields, the output, the status ("ok", "skipped", "failed"), the
// unfilled tags, the error, and the problems its report met (problem, story, text). Each line goes
// out in one write, so a run stopped at any moment leaves only whole lines, and a line the disk
// has no room for is taken back. Any thread may write.
class MERIVO_EXPORT TManifest {
 public:
  // Creates or empties the file, and the folders of its name that do not exist yet;
  // Exception naming it when it cannot be written.
  TManifest(const std::string& fileName, const TDrivingRecords& records);
  ~TManifest();
  TManifest(const TManifest&) = delete;
  TManifest& operator=(const TManifest&) = delete;

  // Exception naming the manifest when the line cannot be written.
  void Write(const TRecordResult& result);

 private:
  std::string FFileName;
  const TDrivingRecords& FRecords;
  std::mutex FLock;
  int FFile = -1;
};

}  // namespace merivo::batch
