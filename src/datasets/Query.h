#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <merivo/datasets/Connection.h>
#include <merivo/datasets/MasterLink.h>
#include <merivo/datasets/Params.h>
#include <merivo/datasets/Records.h>
#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

#include <merivo/framework/Export.h>

namespace merivo {

// A column of a query's result as the database describes it.
struct MERIVO_EXPORT TQueryColumn {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  // The declared size (VARCHAR(30) gives 30); 0 when none, and the field is then as
  // wide as its widest value.
  int Size = 0;
};

// The most a query's result may hold: cells (records times fields) and bytes (of text and
// blobs, and 8 for each cell), each 0 for no limit.
struct MERIVO_EXPORT TResultLimits {
  int64_t MaxCells = 0;
  int64_t MaxBytes = 0;
};

// The result of running a query: its columns and records, held to its limits as the
// records arrive.
class MERIVO_EXPORT TQueryResult {
 public:
  // overLimit gives the message when the records would pass a limit ("cells", "bytes").
  TQueryResult(TResultLimits limits, std::function<std::string(const std::string& what)> overLimit)
      : FLimits(limits), FOverLimit(std::move(overLimit)) {}

  std::vector<TQueryColumn>& Columns() { return FColumns; }
  TPackedRecords& Records() { return FRecords; }
  // Exception with the over-limit message when the record would pass a limit.
  void AddRecord(std::span<const TFieldValue> record);

 private:
  TResultLimits FLimits;
  std::function<std::string(const std::string&)> FOverLimit;
  int64_t FCells = 0;
  int64_t FBytes = 0;
  std::vector<TQueryColumn> FColumns;
  TPackedRecords FRecords;
};

// A dataset over the rows of one query on a connection. Open prepares the query's
// one statement (connecting first when needed), binds its named parameters :NAME
// from Params, runs it and keeps all its rows, so the cursor moves both ways. The
// statement stays prepared across Close and Open, so running it again with other
// parameter values costs no new preparation; changing the SQL prepares anew.
// A parameter :MASTER.FIELD that Params gives no value takes the field of the current
// record of the master of that name (SetMaster): the query is a detail of it and, while
// open, runs again each time the master's record changes (see TMasterLink).
class MERIVO_EXPORT TCustomQuery : public TDataSet, public IDetailDataSet {
 public:
  explicit TCustomQuery(TComponent* owner) : TDataSet(owner) {
    ReceiveNotices<TCustomConnection>();
  }
  // Derived queries call BeginDestroy and Unprepare first thing in their destructor.
  ~TCustomQuery() override;

  TStrings& SQL() { return FSQL; }
  void SetSQL(const TStrings& value) { FSQL.Assign(value); }
  TCustomConnection* Connection() const { return FConnection; }
  // A connection of the query's kind (Open says so when it is another kind).
  void SetConnection(TCustomConnection* value) { FConnection = value; }
  TParams& Params() { return FParams; }
  // The dataset that parameters :NAME.FIELD read (name compared without regard to case);
  // a null master removes the link. Set while the query is closed.
  void SetMaster(const std::string& name, TDataSet* master);
  // The master known under name, or null.
  TDataSet* Master(const std::string& name) const;
  // The master a parameter :NAME.FIELD names, with the field's name; null for a
  // parameter without a full stop or whose NAME names no master.
  const TMasterLink* MasterOf(const std::string& parameter, std::string* fieldName) const;
  // Read-only: only a statement that leaves the database unchanged may run, whatever
  // the connection allows.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // The most a result may hold; no limit by default.
  const TResultLimits& Limits() const { return FLimits; }
  void SetLimits(TResultLimits value) { FLimits = value; }

  // Prepares the statement now; Exception with the database's message, and when the
  // text holds more than one statement or one that returns no rows.
  void Prepare();
  void Unprepare();
  bool Prepared() const { return FPrepared; }
  // The names of the statement's parameters in their order; known once prepared.
  const std::vector<std::string>& ParamNames() const { return FParamNames; }

  void DefineProperties(TPropertyList& props) override;

 protected:
  // Whether the statement may only read: the query or its connection is read-only.
  bool MustOnlyRead() const;
  // The message prefix naming the query: "Name: ", or nothing for a query without a name.
  std::string Who() const;

  // The database's part: prepare sql (one statement that returns rows) and give the
  // names of its parameters; drop the statement; run it with a value for each
  // parameter, filling the result's columns and records.
  virtual void InternalPrepare(const std::string& sql, std::vector<std::string>& paramNames) = 0;
  virtual void InternalUnprepare() = 0;
  virtual void InternalExecute(const std::vector<TFieldValue>& paramValues,
                               TQueryResult& result) = 0;

  void Notification(TComponent* component, TOperation operation) override;
  void MasterChanged(TDataSet& master) override;
  void InternalOpen() override;
  void InternalClose() override;
  int InternalRecordCount() const override { return static_cast<int>(FRecords.size()); }
  TFieldValue InternalValue(int recordIndex, int fieldIndex) const override {
    return FRecords.Value(static_cast<size_t>(recordIndex), static_cast<size_t>(fieldIndex));
  }

 private:
  friend class TCustomConnection;
  std::string SQLText() const;
  // The connection is being destroyed.
  void ConnectionGone(TCustomConnection* connection);

  TStringList FSQL;
  TCustomConnection* FConnection = nullptr;
  TParams FParams;
  std::vector<std::unique_ptr<TMasterLink>> FMasters;
  bool FReadOnly = false;
  TResultLimits FLimits;
  // The connection and text the statement was prepared for.
  TCustomConnection* FPreparedOn = nullptr;
  std::string FPreparedSQL;
  bool FPreparedReadOnly = false;
  bool FPrepared = false;
  std::vector<std::string> FParamNames;
  TPackedRecords FRecords;
};

}  // namespace merivo
