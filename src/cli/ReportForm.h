#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/RenderOptions.h"
#include "datasets/Connection.h"
#include "framework/FormFiles.h"
#include "merivo/core/Merivo.h"

namespace merivo::cli {

// The names under which the command's own event handlers are registered, so that
// report definitions written to form files refer to them.
inline constexpr const char* kPoolQueryHandler = "PoolQuery";
inline constexpr const char* kUnfilledTagHandler = "UnfilledTag";

// A report definition: a data module holding the database connections, the queries
// bound by name and the report component, built from the options or read from a
// form file and then overridden by the options. Every connection is used read-only.
class TReportForm {
 public:
  TReportForm();

  // Reads the definition from a form file into this (still empty) definition.
  void Load(const std::string& fileName);
  void Save(const std::string& fileName);
  // Applies the command-line options on top of what the definition holds.
  void Apply(const TRenderOptions& options);
  // Opens every bound query; Exception naming the binding when one fails.
  void OpenDatasets();
  // The files the report is made from: the template, the database file, the form and the
  // values file of the options.
  TInputFiles InputFiles(const TRenderOptions& options) const;

  TMerivo& Report() const { return *FReport; }
  // The connection, or null when the definition has none.
  TCustomConnection* Database() const { return FDatabase; }
  // Where the warnings of every connection go.
  void SetOnWarning(const std::function<void(const std::string&)>& warn) const;
  // The name of the n-th entry of the report's pool.
  std::string PoolEntryName(int index) const;

 private:
  void FindComponents(const std::string& fileName);
  void ForEachConnection(const std::function<void(TCustomConnection&)>& visit) const;
  // The connection to the database given on the command line: a SQLite file, or a
  // PostgreSQL connection string.
  void SetDatabase(const std::string& database);
  void BindDataset(const std::string& name, const std::string& sql);

  std::unique_ptr<TDataModule> FRoot;
  TMerivo* FReport = nullptr;
  TCustomConnection* FDatabase = nullptr;
};

// Parses a comma-separated list of step names (values, datasets, tables, pool,
// conditions, numbers, tags); EUsageError naming an unknown one.
TWRSteps ParseSteps(const std::string& list);

}  // namespace merivo::cli
