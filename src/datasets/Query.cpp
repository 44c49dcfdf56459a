/*
 * Carries a query from its SQL text to fields and records, leaving the database's own steps to
 * derived classes. Opening prepares the statement if the current one no longer fits, gathers a
 * value for each parameter, runs it into a separate result held to the limits, and only then
 * builds the fields and takes over the records. FPreparedOn records which connection holds the
 * statement, which may differ from FConnection after SetConnection.
 */
#include <merivo/datasets/Query.h>

#include <merivo/datasets/QueryMessages.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

namespace {

// The field name of a column: its name, or with "_1", "_2" ... when another column
// already has it (as joins over tables with the same column names give).
std::string UniqueFieldName(const TDataSet& dataSet, const std::string& name) {
  // Each try starts from the plain name, so three columns named id become id, id_1 and id_2.
  std::string fieldName = name;
  for (int n = 1; dataSet.FindField(fieldName); ++n)
    fieldName = name + "_" + std::to_string(n);
  return fieldName;
}

}  // namespace

// Both limits are tested before the record is stored, and reaching one exactly is allowed. With
// MaxCells 10 and three fields, three records fit (9 cells) and the fourth (12) throws. A text
// value "abc" counts 11 bytes, a null 8.
void TQueryResult::AddRecord(std::span<const TFieldValue> record) {
  FCells += static_cast<int64_t>(record.size());
  if (FLimits.MaxCells > 0 && FCells > FLimits.MaxCells)
    throw Exception(FOverLimit("cells"));
  for (const TFieldValue& value : record) {
    const auto* text = std::get_if<std::string>(&value);
    FBytes += 8 + (text ? static_cast<int64_t>(text->size()) : 0);
  }
  if (FLimits.MaxBytes > 0 && FBytes > FLimits.MaxBytes)
    throw Exception(FOverLimit("bytes"));
  FRecords.Add(record);
}

// InternalUnprepare is pure virtual here and the derived part is already gone, so the statement
// itself cannot be dropped at this point.
TCustomQuery::~TCustomQuery() {
  // Derived queries drop their statement first; the connection forgets this one.
  if (FPreparedOn)
    FPreparedOn->RemoveClient(this);
}

std::string TCustomQuery::SQLText() const {
  std::string sql = FSQL.Text();
  if (!sql.empty() && sql.back() == '\n')
    sql.pop_back();
  return sql;
}

std::string TCustomQuery::Who() const {
  return Name().empty() ? "" : Name() + ": ";
}

bool TCustomQuery::MustOnlyRead() const {
  return FReadOnly || (FConnection && FConnection->ReadOnly());
}

void TCustomQuery::Notification(TComponent* component, TOperation operation) {
  TDataSet::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FConnection) {
    // Comes before the pointer is cleared, so that InternalUnprepare still finds the connection
    // set.
    Unprepare();
    FConnection = nullptr;
  }
}

// Only forgets the statement, without calling InternalUnprepare. The two pointers are tested
// apart, as the statement may be prepared on a connection that is no longer the current one.
void TCustomQuery::ConnectionGone(TCustomConnection* connection) {
  if (FPreparedOn == connection) {
    FPrepared = false;
    FPreparedOn = nullptr;
  }
  if (FConnection == connection)
    FConnection = nullptr;
}

void TCustomQuery::SetMaster(const std::string& name, TDataSet* master) {
  // The old link goes first, so a name never has two masters.
  std::erase_if(FMasters, [&](const auto& link) { return SameText(link->Name(), name); });
  if (master)
    FMasters.push_back(std::make_unique<TMasterLink>(name, master, *this));
}

TDataSet* TCustomQuery::Master(const std::string& name) const {
  for (const auto& link : FMasters) {
    if (SameText(link->Name(), name))
      return link->Master();
  }
  return nullptr;
}

const TMasterLink* TCustomQuery::MasterOf(const std::string& parameter,
                                          std::string* fieldName) const {
  // A master's name may hold full stops itself: the longest that fits is the one meant.
  const TMasterLink* found = nullptr;
  for (const auto& link : FMasters) {
    const std::string& name = link->Name();
    // At least one character must follow the full stop. With masters A and A.B, the parameter
    // A.B.C fits both; the longer name wins and the field is C.
    if (parameter.size() > name.size() + 1 && parameter[name.size()] == '.' &&
        SameText(parameter.substr(0, name.size()), name) &&
        (!found || name.size() > found->Name().size())) {
      found = link.get();
    }
  }
  if (found && fieldName)
    *fieldName = parameter.substr(found->Name().size() + 1);
  return found;
}

void TCustomQuery::MasterChanged(TDataSet&) {
  if (Active() && !Destroying())
    Reopen();
}

void TCustomQuery::Prepare() {
  if (!FConnection)
    throw Exception(DisplayName() + ": No connection is set");
  const std::string sql = SQLText();
  // A change of connection, text or read-only state since the last preparation makes the statement
  // unfit for reuse.
  if (FPrepared && FPreparedOn == FConnection && FPreparedSQL == sql &&
      FPreparedReadOnly == MustOnlyRead())
    return;
  Unprepare();
  if (Trim(sql).empty())
    throw Exception(Who() + "The query is empty" + InQuery(sql));
  FConnection->Open();
  std::vector<std::string> names;
  InternalPrepare(sql, names);
  // The query is registered and marked as prepared only once InternalPrepare has succeeded; if
  // that throws, it stays unprepared.
  FConnection->AddClient(this);
  FPreparedOn = FConnection;
  FPreparedSQL = sql;
  FPreparedReadOnly = MustOnlyRead();
  FParamNames = std::move(names);
  FPrepared = true;
}

void TCustomQuery::Unprepare() {
  if (!FPrepared)
    return;
  InternalUnprepare();
  FPreparedOn->RemoveClient(this);
  FPrepared = false;
  FPreparedOn = nullptr;
  FParamNames.clear();
}

void TCustomQuery::InternalOpen() {
  Prepare();
  std::vector<TFieldValue> values;
  values.reserve(FParamNames.size());
  for (const std::string& name : FParamNames) {
    // A value in Params comes before a master's field, even when the name fits a master.
    if (const TFieldValue* value = FParams.Find(name)) {
      values.push_back(*value);
      continue;
    }
    std::string fieldName;
    const TMasterLink* master = MasterOf(name, &fieldName);
    if (!master) {
      throw Exception(Who() + "no value is given for the parameter :" + name +
                      InQuery(FPreparedSQL));
    }
    try {
      values.push_back(master->Value(fieldName));
    } catch (const Exception& e) {
      throw Exception(Who() + "the parameter :" + name + ": " + e.Message() +
                      InQuery(FPreparedSQL));
    }
  }
  TQueryResult result(FLimits, [this](const std::string& what) {
    const int64_t limit = what == "cells" ? FLimits.MaxCells : FLimits.MaxBytes;
    return Who() + "the result holds more than " + std::to_string(limit) + " " + what +
           ", the limit" + InQuery(FPreparedSQL);
  });
  // When this throws, at a limit for instance, no field has been added and FRecords is untouched.
  InternalExecute(values, result);

  const std::vector<TQueryColumn>& columns = result.Columns();
  for (size_t c = 0; c < columns.size(); ++c) {
    const TQueryColumn& column = columns[c];
    TField& field = AddField(UniqueFieldName(*this, column.Name), column.DataType);
    field.SetDisplayLabel(column.Name);
    if (column.Size > 0) {
      field.SetDisplayWidth(column.Size);
    } else {
      // The width is worked out when asked for, from FRecords, which gets its rows only after this
      // loop; c is captured by value because it changes with each column.
      field.SetDisplayWidthSource([this, c] { return WidestValue(FRecords, static_cast<int>(c)); });
    }
  }
  FRecords = std::move(result.Records());
  FRecords.Finish();
}

// Leaves the statement and its parameter names alone, so the next open can use them again.
void TCustomQuery::InternalClose() {
  ClearFields();
  FRecords.clear();
}

void TCustomQuery::DefineProperties(TPropertyList& props) {
  TDataSet::DefineProperties(props);
  props.AddComponent("Connection", FConnection);
  props.AddObject("SQL", [this] { return &FSQL; });
}

}  // namespace merivo
