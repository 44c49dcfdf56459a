/*
 * Gathers reports staged as .docx files in a temporary folder and converts them together, one
 * LibreOffice call for each target format. A report must already stand under its StagingName when
 * Add is called. Convert empties the queue and hands each result to done, with a failure noted in
 * the result instead of thrown; Drop empties it without converting.
 */
#include <merivo/batch/OfficeQueue.h>

#include <filesystem>
#include <map>

#include <merivo/batch/OutputPattern.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/AtomicFile.h>
#include <merivo/wordproc/docx/LinkedFiles.h>

namespace merivo::batch {

namespace fs = std::filesystem;

std::string TOfficeQueue::StagingName(size_t position) const {
  return FFolder.Path() + "/" + std::to_string(position) + ".docx";
}

void TOfficeQueue::Add(TRecordResult result) {
  // LibreOffice gets the copy without links to outside files, as a single conversion does.
  const std::string staged = StagingName(result.Position);
  wordproc::WriteFileAtomically(
      staged, wordproc::ForOffice(wordproc::ReadWholeFile(staged), result.Output));
  // Queued only once the staged copy is rewritten: if that throws, the queue is unchanged.
  FWaiting.push_back(std::move(result));
}

void TOfficeQueue::Convert(const std::function<void(TRecordResult&)>& done) {
  std::map<std::string, std::vector<TRecordResult>> byFormat;
  for (TRecordResult& result : FWaiting)
    byFormat[LowerCase(fs::path(result.Output).extension().string()).substr(1)].push_back(
        std::move(result));
  FWaiting.clear();
  for (auto& [format, results] : byFormat)
    ConvertFormat(format, results, done);
}

void TOfficeQueue::ConvertFormat(const std::string& format, std::vector<TRecordResult>& results,
                                 const std::function<void(TRecordResult&)>& done) {
  std::vector<std::string> staged;
  for (const TRecordResult& result : results)
    staged.push_back(StagingName(result.Position));
  const std::string outFolder = FFolder.Path() + "/" + format;
  std::vector<std::string> converted;
  std::string failure;
  try {
    converted = wordproc::ConvertManyWithOffice(staged, format, outFolder, "." + format + " files");
  } catch (const std::exception& e) {
    // A failure of the whole call is kept and thrown again for each result below, so that each one
    // is marked and reported.
    failure = e.what();
  }
  for (size_t i = 0; i < results.size(); ++i) {
    TRecordResult& result = results[i];
    try {
      if (!failure.empty())
        throw Exception(failure);
      if (converted[i].empty())
        throw Exception("Cannot convert " + result.Output + " to " + format +
                        " with LibreOffice: no output was written");
      FInputs.CheckNotInput(result.Output);
      MakeFolderFor(result.Output);
      // Reached only with a converted file in hand, so a failed conversion leaves an earlier
      // output as it was.
      wordproc::WriteFileAtomically(result.Output, wordproc::ReadWholeFile(converted[i]));
    } catch (const std::exception& e) {
      result.Status = TRecordStatus::Failed;
      result.Error = e.what();
    }
    std::error_code ignored;
    fs::remove(staged[i], ignored);
    // After a failed call the list is empty and must not be indexed.
    if (!converted.empty() && !converted[i].empty())
      fs::remove(converted[i], ignored);
    // On success the result keeps the status it was added with.
    done(result);
  }
}

void TOfficeQueue::Drop() {
  std::error_code ignored;
  for (const TRecordResult& result : FWaiting)
    fs::remove(StagingName(result.Position), ignored);
  FWaiting.clear();
}

}  // namespace merivo::batch
