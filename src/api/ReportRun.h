#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <merivo/api/RenderOptions.h>
#include <merivo/api/ReportForm.h>
#include <merivo/api/UnfilledTags.h>
#include <merivo/batch/ReportDatasets.h>
#include <merivo/datasets/JsonData.h>
#include <merivo/datasets/PoolQueryHandler.h>

namespace merivo {

// One report made from the render options as `merivo render` makes it: the definition
// (the form file, then the options and the JSON data over it) with every connection
// read-only, the template opened, the database and the bound queries opened, the data
// pool answered on the database, the steps run, the tags that no step filled gathered,
// the report saved. The event handlers that form files name (kPoolQueryHandler,
// kUnfilledTagHandler) answer for the run that the calling thread makes, so that several
// runs go on at once, each on a thread of its own.
class TReportRun {
 public:
  // Loads the form file of the options (which must outlive the run); Exception naming
  // the form file at fault.
  explicit TReportRun(const TRenderOptions& options);
  ~TReportRun();
  TReportRun(const TReportRun&) = delete;
  TReportRun& operator=(const TReportRun&) = delete;

  // Applies the options over the definition with the JSON data (null: none); EUsageError
  // for options that cannot be used.
  void Define(const std::shared_ptr<const TJsonData>& data);

  TReportForm& Form() { return FForm; }
  TMerivo& Report() const { return FForm.Report(); }
  // The files the report is made from, which its output may not replace.
  TInputFiles InputFiles() const { return FForm.InputFiles(FOptions); }

  // Exception when the report cannot be saved as fileName: something other than a
  // regular file stands under the name, its folder is missing, or it is an input.
  void CheckOutput(const std::string& fileName) const;
  // Makes this the calling thread's run, with no pool results and no unfilled tags yet.
  void Begin();
  // Begins, opens the template, connects to the database and opens the bound queries;
  // until Fill ends, a SQLite database is read in one transaction.
  void Open();
  // Runs the steps.
  void Fill();
  // After the steps: the tags that no step filled, as written, in the order met (those
  // the blanking handler met, or, where tags are kept, those left in the finished
  // stories), with those of the document's properties, which are blanked there where
  // tags are blanked. Once a run: it walks every story.
  std::vector<std::string> Unfilled();
  // Saves the report; Exception when fileName is an image file the run read.
  void Save(const std::string& fileName);

 private:
  // Registers, once for the process, the handlers that form files name.
  static void RegisterHandlers();
  static TReportRun*& Current();

  const TRenderOptions& FOptions;
  TReportForm FForm;
  TPoolQueryHandler FPool{nullptr};
  TUnfilledTags FUnfilled;
  std::optional<batch::TReportReading> FReading;
};

}  // namespace merivo
