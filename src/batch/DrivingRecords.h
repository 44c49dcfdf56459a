#pragma once

#include <memory>
#include <string>
#include <vector>

#include <merivo/datasets/Connection.h>
#include <merivo/datasets/MemDataSet.h>
#include <merivo/datasets/Records.h>
#include <merivo/framework/Export.h>

namespace merivo::batch {

// A field of the driving query as its dataset describes it.
struct MERIVO_EXPORT TRecordField {
  std::string Name;
  TFieldType DataType = TFieldType::ftString;
  std::string DisplayLabel;
  int DisplayWidth = 0;
};

// The records of the driving query, each of which makes one report: read once, in the
// query's order, with the text of each value as a field tag shows it.
class MERIVO_EXPORT TDrivingRecords {
 public:
  // Runs sql read-only on the connection; Exception "--each NAME: ..." when it fails.
  TDrivingRecords(TCustomConnection& connection, const std::string& name, const std::string& sql);

  const std::string& Name() const { return FName; }
  const std::vector<TRecordField>& Fields() const { return FFields; }
  std::vector<std::string> FieldNames() const;
  size_t Count() const { return FRecords.size(); }
  const TRecord& Values(size_t position) const { return FRecords[position]; }
  // The text of the field of that name (case ignored); "" when there is none.
  std::string Text(size_t position, const std::string& field) const;
  // A dataset of that one record.
  std::unique_ptr<TMemDataSet> DataSet(size_t position) const;

 private:
  std::string FName;
  std::vector<TRecordField> FFields;
  TRecords FRecords;
  std::vector<std::vector<std::string>> FTexts;
};

}  // namespace merivo::batch
