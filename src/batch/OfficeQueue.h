#pragma once

#include <functional>
#include <string>
#include <vector>

#include <merivo/batch/Manifest.h>
#include <merivo/framework/FileIdentity.h>
#include <merivo/wordproc/docx/Office.h>

namespace merivo::batch {

// A worker's documents on their way to PDF or ODT: saved as .docx into a folder of the
// worker's own and converted many at a time, each call one start of the worker's own
// LibreOffice, instead of one start per document.
class TOfficeQueue {
 public:
  // LibreOffice 7.4 leaves files of longer lists unconverted and still succeeds.
  static constexpr size_t kFilesPerCall = 200;

  // No output replaces one of inputs, however it grows meanwhile.
  explicit TOfficeQueue(const TInputFiles& inputs) : FInputs(inputs) {}

  // The .docx file to save the record's document in before it is queued.
  std::string StagingName(size_t position) const;
  // Queues the saved document for the result's output.
  void Add(TRecordResult result);
  bool Full() const { return FWaiting.size() >= kFilesPerCall; }
  bool Empty() const { return FWaiting.empty(); }
  // Converts what waits; done gets each result, made or failed with the reason.
  void Convert(const std::function<void(TRecordResult&)>& done);
  // Forgets what waits, for a run that stops: those outputs are not made.
  void Drop();

 private:
  // What waits, by output format.
  void ConvertFormat(const std::string& format, std::vector<TRecordResult>& results,
                     const std::function<void(TRecordResult&)>& done);

  const TInputFiles& FInputs;
  wordproc::TTempFolder FFolder;
  std::vector<TRecordResult> FWaiting;
};

}  // namespace merivo::batch
