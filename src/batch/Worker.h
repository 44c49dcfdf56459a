#pragma once

#include <memory>
#include <optional>

#include <merivo/batch/Batch.h>
#include <merivo/batch/DrivingRecords.h>
#include <merivo/batch/OfficeQueue.h>

namespace merivo::batch {

// One worker of a batch: takes the next record until none is left or a stop is asked
// for, and makes its report with a component and a word processor of its own.
class TWorker {
 public:
  TWorker(TBatch& batch, const TDrivingRecords& records,
          std::unique_ptr<IBatchDefinition> definition);
  // The worker's loop, on its own thread.
  void Run();
  // Where workers keep their temporary files: each a folder of its own in this one.
  static std::string TempParent();

 private:
  void Make(const TBatch::TJob& job);
  // Makes the record's report and saves it under target, unless its output (in result)
  // is one of the batch's inputs.
  void MakeReport(size_t position, const std::string& target, TRecordResult& result);

  TBatch& FBatch;
  const TDrivingRecords& FRecords;
  std::unique_ptr<IBatchDefinition> FDefinition;
  std::optional<TOfficeQueue> FOffice;
};

}  // namespace merivo::batch
