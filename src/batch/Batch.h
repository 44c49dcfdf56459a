#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <merivo/batch/DrivingRecords.h>
#include <merivo/batch/Manifest.h>
#include <merivo/batch/Shard.h>
#include <merivo/core/Merivo.h>
#include <merivo/datasets/Connection.h>
#include <merivo/framework/Export.h>
#include <merivo/framework/FileIdentity.h>
#include <merivo/framework/SysUtils.h>

#include <merivo/framework/Export.h>

namespace merivo::batch {

// A batch that cannot run as given (a wrong pattern, shard or record name).
class MERIVO_EXPORT EBatchUsage : public Exception {
 public:
  using Exception::Exception;
};

// One worker's report definition: a component of its own, with the datasets it binds and
// the connection they and its data pool run on. Made on the worker's thread and used
// only there.
class MERIVO_EXPORT IBatchDefinition {
 public:
  virtual ~IBatchDefinition() = default;
  virtual TMerivo& Report() = 0;
  // The connection; null when the definition has none.
  virtual TCustomConnection* Database() = 0;
  // Before the report of a record (the records' one at a position): forget what the last
  // one left (pool results, tags met).
  virtual void BeginReport(const TDrivingRecords&, size_t) {}
  // After the report's steps ran: the tags it left unfilled, as written.
  virtual std::vector<std::string> UnfilledTags() { return {}; }
  // The files the definition is read from beyond the template and the database (a form
  // file, a values file), which no output may replace.
  virtual TInputFiles InputFiles() { return {}; }
};

// Makes a new definition; called once on the calling thread (for the driving query) and
// once on each worker's thread.
using TDefinitionFactory = std::function<std::unique_ptr<IBatchDefinition>()>;

struct MERIVO_EXPORT TBatchSettings {
  // The driving query: each of its records makes one report, in which it is bound as a
  // dataset of that one record under RecordName.
  std::string RecordName;
  std::string RecordSQL;
  // The output of each record: tags of the record's fields in the report's marks.
  std::string OutputPattern;
  // Reports made at once; 0: one per processor.
  int Workers = 0;
  TShard Shard;
  // A record whose output exists is skipped instead of made anew.
  bool SkipExisting = false;
  // The JSON-lines manifest; empty: none.
  std::string ManifestFile;
};

// The counts of a run, updated as records finish.
struct MERIVO_EXPORT TBatchCounts {
  std::atomic<size_t> Total{0};  // records of the shard
  std::atomic<size_t> Made{0};
  std::atomic<size_t> Skipped{0};
  std::atomic<size_t> Failed{0};
  std::atomic<size_t> Unfilled{0};  // unfilled tags of all reports made
  std::atomic<size_t> Problems{0};  // problems all reports made met
  size_t Done() const { return Made + Skipped + Failed; }
};

// One report per record of a driving query, made by several workers at once. Every output
// is written whole or not at all; a record that fails leaves no output and does not stop
// the others; an output an earlier run left is replaced, or, with SkipExisting, kept when
// it is a complete report. Two records that would write one file: the later one in the
// query's order fails. A record whose output is one of the batch's inputs (the template,
// the database, the definition's files, an image file read so far), is a symbolic link
// or is no regular file fails, and what stands there stays.
// PDF and ODT outputs go through one LibreOffice per worker, many documents per start.
class MERIVO_EXPORT TBatch {
 public:
  TBatch(TBatchSettings settings, TDefinitionFactory factory);

  // Called for each record as it finishes, on the worker's thread, one call at a time.
  void SetOnRecord(std::function<void(const TRecordResult&)> onRecord) {
    FOnRecord = std::move(onRecord);
  }
  const TBatchCounts& Counts() const { return FCounts; }

  // Runs the batch; Exception when it cannot start (the driving query fails, a dataset
  // uses a parameter that is no field of the record), EBatchUsage when the settings
  // cannot be used. Returns when every record is done or a stop was requested and the
  // reports being made are finished.
  void Run();

  // From now on, SIGINT, SIGTERM and SIGHUP make running batches stop cleanly: no new
  // record is begun, those being made are finished; a second signal stops the process
  // at once (nothing half-written is left, see framework/SignalCleanup.h).
  static void StopOnSignals();
  // The signal that asked running batches to stop; 0 when none did.
  static int StopSignal();
  // Asks running batches to stop as a signal would.
  static void RequestStop(int signal);

 private:
  friend class TWorker;
  struct TJob {
    size_t Position;
    std::string Output;
    std::string Duplicate;  // the earlier record's output message when it writes the same file
  };
  void Finish(const TRecordResult& result);
  // Whether workers are to begin no new record.
  bool Stopping() const { return StopSignal() != 0 || FAborted; }
  // Stops the run for a failure of its own; Run raises it once the workers are done.
  void Abort(std::exception_ptr failure);

  TBatchSettings FSettings;
  TDefinitionFactory FFactory;
  std::function<void(const TRecordResult&)> FOnRecord;
  TBatchCounts FCounts;
  std::unique_ptr<TManifest> FManifest;
  // The files the batch reads; the image files join them as the reports read them.
  TInputFiles FInputs;
  std::mutex FFinishLock;
  std::vector<TJob> FJobs;
  std::atomic<size_t> FNextJob{0};
  std::atomic<bool> FAborted{false};
  std::exception_ptr FFailure;
};

}  // namespace merivo::batch
