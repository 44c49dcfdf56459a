/*
 * Access to JSON data after it has been read: values converted to their field's type, lookups
 * between master and detail records, and the SQL tables made on demand. Read lets a TJsonReader
 * fill a new TJsonData, which is handed out as const afterwards. The lookups are binary searches
 * and need FRowIds and FMasterRecords in ascending order, as the reader leaves them.
 */
#include <merivo/datasets/JsonData.h>

#include <algorithm>
#include <new>

#include <merivo/datasets/JsonReader.h>
#include <merivo/datasets/JsonTables.h>
#include <merivo/framework/SystemCalls.h>

namespace merivo {

// Values are stored as read and converted here. With 1 and 2.5 in one float field, the 1 comes out
// as 1.0; in a string field a number or boolean becomes its text, while null stays null.
TFieldValue TJsonNode::Value(size_t record, size_t field) const {
  TFieldValue value = FRecords.Value(record, field);
  switch (FFields[field].DataType) {
    case TFieldType::ftFloat:
      if (const auto* integer = std::get_if<int64_t>(&value))
        return static_cast<double>(*integer);
      break;
    case TFieldType::ftString:
      if (!std::holds_alternative<std::string>(value) &&
          !std::holds_alternative<std::monostate>(value))
        return FieldValueText(value);
      break;
    default:
      break;
  }
  return value;
}

std::pair<size_t, size_t> TJsonNode::RecordsOf(size_t masterRecord) const {
  if (FMaster == kNoMaster)
    return {0, RecordCount()};
  // With FMasterRecords 0, 0, 2, master record 0 gives [0, 2), record 1 the empty [2, 2) and
  // record 2 gives [2, 3).
  const auto [first, last] = std::equal_range(FMasterRecords.begin(), FMasterRecords.end(),
                                              static_cast<uint32_t>(masterRecord));
  return {static_cast<size_t>(first - FMasterRecords.begin()),
          static_cast<size_t>(last - FMasterRecords.begin())};
}

bool TJsonNode::FindRow(uint32_t rowId, size_t& record) const {
  const auto found = std::lower_bound(FRowIds.begin(), FRowIds.end(), rowId);
  if (found == FRowIds.end() || *found != rowId)
    return false;
  record = static_cast<size_t>(found - FRowIds.begin());
  return true;
}

bool TJsonNode::IsTable() const {
  return !SameText(FName.substr(0, 7), "sqlite_");
}

bool TJsonNode::InTable(size_t field) const {
  const std::string& name = FFields[field].Name;
  return !SameText(name, "_row") && !SameText(name, "_parent");
}

std::shared_ptr<const TJsonData> TJsonData::Read(std::string_view text, const std::string& name,
                                                 const TJsonMarks& marks) {
  if (text.starts_with("\xEF\xBB\xBF"))  // a byte order mark some editors write
    text.remove_prefix(3);
  try {
    auto data = std::make_shared<TJsonData>();
    data->FName = name;
    TJsonReader(text, marks, *data).Run();
    return data;
  } catch (const std::bad_alloc&) {
    throw Exception(name + ": out of memory while reading it");
  }
}

std::shared_ptr<const TJsonData> TJsonData::ReadFile(const std::string& fileName,
                                                     const TJsonMarks& marks) {
  std::string text;
  try {
    text = ReadRegularFile(fileName, UINT64_MAX);
  } catch (const std::bad_alloc&) {
    throw Exception(fileName + ": out of memory while reading it");
  }
  return Read(text, fileName, marks);
}

std::shared_ptr<TSQLiteImage> TJsonData::Tables() const {
  // The lock covers both the look and the making, so two threads asking at once share one image.
  // FTables is weak because the image's callback holds this data: a strong pointer here would keep
  // both alive for good.
  const std::lock_guard<std::mutex> guard(FTablesLock);
  std::shared_ptr<TSQLiteImage> tables = FTables.lock();
  if (!tables) {
    tables = std::make_shared<TSQLiteImage>(
        FName, [data = shared_from_this()](sqlite3* db) { WriteJsonTables(*data, db); });
    FTables = tables;
  }
  return tables;
}

std::vector<std::string> TJsonData::ValueLines() const {
  std::vector<std::string> lines;
  for (const TJsonValue& value : FValues)
    lines.push_back(value.Name + "=" + value.Text);
  return lines;
}

}  // namespace merivo
