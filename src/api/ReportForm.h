#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <merivo/api/RenderOptions.h>
#include <merivo/core/Merivo.h>
#include <merivo/datasets/Connection.h>
#include <merivo/datasets/JsonDataSet.h>
#include <merivo/framework/FormFiles.h>

namespace merivo {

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
  // Applies the command-line options on top of what the definition holds, with the JSON
  // data of --data (read once for the run, null without): its values come after those of
  // --values, its datasets take the place of the definition's of the same name (a
  // --dataset takes theirs), and, when the definition has no database, SQL runs on its
  // tables.
  void Apply(const TRenderOptions& options, const std::shared_ptr<const TJsonData>& data = nullptr);
  // Connects to the database, so that one that cannot be reached fails before anything is
  // filled; the tables of JSON data are made when their first query runs.
  void OpenDatabase();
  // Opens every bound query; Exception naming the binding when one fails.
  void OpenDatasets();
  // The datasets of the JSON data; null without.
  TJsonDataSets* JsonDataSets() const { return FJsonDataSets.get(); }
  // Whether SQL runs on the tables of the JSON data.
  bool OnJsonTables() const { return FDatabase && FDatabase == FJsonTables; }
  // The files the report is made from: the template, the database file, the form, the
  // values file and the data file of the options.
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
  void BindData(const std::shared_ptr<const TJsonData>& data);

  std::unique_ptr<TDataModule> FRoot;
  TMerivo* FReport = nullptr;
  TCustomConnection* FDatabase = nullptr;
  TCustomConnection* FJsonTables = nullptr;
  std::unique_ptr<TJsonDataSets> FJsonDataSets;
};

// Parses a comma-separated list of step names (values, datasets, tables, pool,
// conditions, numbers, tags); EUsageError naming an unknown one.
TWRSteps ParseSteps(const std::string& list);

}  // namespace merivo
