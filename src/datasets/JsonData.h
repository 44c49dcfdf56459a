#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <merivo/datasets/Records.h>
#include <merivo/datasets/SQLiteImage.h>
#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// A field of a dataset of JSON data: its name as first written, and the type its values
// give: integers alone an integer field, integers and reals or reals alone a float field,
// texts a string field, booleans a boolean field; nulls alone, or other mixtures, a
// string field whose values read as their text.
struct MERIVO_EXPORT TJsonField {
  std::string Name;
  TFieldType DataType = TFieldType::ftString;
};

// One dataset of JSON data: the objects one path of keys leads to. A member of the top
// level holding an object is a dataset of one record; one holding an array, a dataset of
// the array's elements (a plain value is a record of the one field VALUE). A member of a
// record holding an object or an array is a detail: its records for each record of its
// master are those of that record's member. Records are kept in the file's order, a
// detail's grouped by the records of its master.
class MERIVO_EXPORT TJsonNode {
 public:
  static constexpr size_t kNoMaster = static_cast<size_t>(-1);

  // The dataset's name: its key as first written, or, where another dataset has that
  // name already, the keys from the top joined with full stops ("shipping.address").
  const std::string& Name() const { return FName; }
  // The node of the master; kNoMaster for a dataset of the top level.
  size_t Master() const { return FMaster; }
  const std::vector<TJsonField>& Fields() const { return FFields; }
  size_t RecordCount() const { return FRecords.size(); }
  // The value of a field of a record, of the field's type.
  TFieldValue Value(size_t record, size_t field) const;
  // The records of a record of the master: [first, last).
  std::pair<size_t, size_t> RecordsOf(size_t masterRecord) const;
  // The record of the master that a record belongs to.
  size_t MasterRecord(size_t record) const { return FMasterRecords[record]; }
  // The number of a record in the data's SQL tables (their column _row): unique in the
  // whole data, growing in the file's order.
  uint32_t RowId(size_t record) const { return FRowIds[record]; }
  // The record numbered rowId in this dataset; false when it holds none.
  bool FindRow(uint32_t rowId, size_t& record) const;
  // Whether the dataset is a table of the data's SQL database: one whose name begins with
  // sqlite_ is not (SQLite keeps such names for its own).
  bool IsTable() const;
  // Whether the field is a column of the dataset's SQL table: one named as the table's own
  // columns _row and _parent is not.
  bool InTable(size_t field) const;

 private:
  friend class TJsonReader;
  std::string FName;
  std::string FKey;
  size_t FMaster = kNoMaster;
  std::vector<TJsonField> FFields;
  TPackedRecords FRecords;
  std::vector<uint32_t> FRowIds;
  std::vector<uint32_t> FMasterRecords;
};

// A custom value of JSON data: its name as written, its text (a number's as written,
// booleans "True" and "False", null empty) and its value as JSON types it, for the
// parameters of queries (null none).
struct TJsonValue {
  std::string Name;
  std::string Text;
  TFieldValue Value;
};

// What the keys of JSON data must fit: the marks of the tags that name them.
struct MERIVO_EXPORT TJsonMarks {
  std::string Prefix = "<#";
  std::string Postfix = ">";
};

// JSON data read into custom values and datasets, for a report to bind. The top level is
// one object: its members holding a string, number, boolean or null are custom values
// (numbers in their JSON text, booleans "True" and "False", null an empty value), the
// others datasets (TJsonNode). Keys match without regard to letter case; a key given twice
// in one object is a warning and the later value counts; a key no tag can name (empty, or
// holding a full stop, a control character, "=" or a tag mark) is a warning and is left
// out with its value, as is an array inside an array. Reading keeps the data, not the text: no tree
// of the whole file is built, and nesting has no depth that a file could exhaust.
class MERIVO_EXPORT TJsonData : public std::enable_shared_from_this<TJsonData> {
 public:
  // Reads the text of JSON data (a byte order mark at its start is skipped); name stands
  // for it in messages (a file name, "standard input", a request). Exception "NAME: line L, column
  // C: what is wrong" for text that is not JSON (invalid UTF-8 too), for a top level that is not an
  // object and for nesting deeper than 1,000 levels ("nested too deep"); "NAME: out of memory while
  // reading it".
  static std::shared_ptr<const TJsonData> Read(std::string_view text, const std::string& name,
                                               const TJsonMarks& marks = {});
  // Reads a file of JSON data; Exception naming it when it cannot be read, else as Read.
  static std::shared_ptr<const TJsonData> ReadFile(const std::string& fileName,
                                                   const TJsonMarks& marks = {});

  const std::string& Name() const { return FName; }
  // What reading met and left out, one message each, naming the data and the line.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  // The custom values, in the file's order.
  const std::vector<TJsonValue>& Values() const { return FValues; }
  // The custom values as NAME=VALUE lines, in the file's order.
  std::vector<std::string> ValueLines() const;
  // The datasets, each master before its details.
  const std::vector<TJsonNode>& Nodes() const { return FNodes; }
  // The datasets as tables of a SQLite database, made when first read: every dataset a
  // table of its name and fields, with the column _row (the record's RowId, its key) and,
  // in a detail's table, _parent (the _row of its master's record). One image while any
  // connection holds it, and it holds the data.
  std::shared_ptr<TSQLiteImage> Tables() const;

 private:
  friend class TJsonReader;
  std::string FName;
  std::vector<TJsonValue> FValues;
  std::vector<TJsonNode> FNodes;
  std::vector<std::string> FWarnings;
  mutable std::mutex FTablesLock;
  mutable std::weak_ptr<TSQLiteImage> FTables;
};

}  // namespace merivo
