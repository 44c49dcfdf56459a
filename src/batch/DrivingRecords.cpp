/*
 * Runs a query once and copies its result into memory, so that records can be read by position in
 * any order after the query is gone. The constructor fills the field descriptions, the values and
 * the texts side by side: the first index of values and texts is the record, the second the field,
 * in the query's order. Text and DataSet rely on that match.
 */
#include <merivo/batch/DrivingRecords.h>

#include <merivo/datasets/Query.h>

namespace merivo::batch {

TDrivingRecords::TDrivingRecords(TCustomConnection& connection, const std::string& name,
                                 const std::string& sql)
    : FName(name) {
  std::unique_ptr<TCustomQuery> query(connection.NewQuery(nullptr));
  query->SetReadOnly(true);
  query->SQL().SetText(sql);
  try {
    query->Open();
  } catch (const std::exception& e) {
    throw Exception("--each " + name + ": " + e.what());
  }
  for (int i = 0; i < query->FieldCount(); ++i) {
    const TField& field = *query->Fields(i);
    FFields.push_back(
        {field.FieldName(), field.DataType(), field.DisplayLabel(), field.DisplayWidth()});
  }
  for (query->First(); !query->Eof(); query->Next()) {
    TRecord values;
    std::vector<std::string> texts;
    for (int i = 0; i < query->FieldCount(); ++i) {
      values.push_back(query->Fields(i)->Value());
      // The text is taken now, while the query stands on this record, because Next moves its
      // fields on.
      texts.push_back(query->Fields(i)->AsString());
    }
    FRecords.push_back(std::move(values));
    FTexts.push_back(std::move(texts));
  }
}

std::vector<std::string> TDrivingRecords::FieldNames() const {
  std::vector<std::string> names;
  for (const TRecordField& field : FFields)
    names.push_back(field.Name);
  return names;
}

std::string TDrivingRecords::Text(size_t position, const std::string& field) const {
  // When two fields share a name, the first one answers. The position must be below Count().
  for (size_t i = 0; i < FFields.size(); ++i) {
    if (SameText(FFields[i].Name, field))
      return FTexts[position][i];
  }
  return "";
}

std::unique_ptr<TMemDataSet> TDrivingRecords::DataSet(size_t position) const {
  auto dataSet = std::make_unique<TMemDataSet>(nullptr);
  // The fields are defined in the order of the stored values, so that each value of the record
  // meets its own field.
  for (const TRecordField& field : FFields)
    dataSet->AddFieldDef(field.Name, field.DataType, field.DisplayLabel, field.DisplayWidth);
  dataSet->AppendRecord(FRecords[position]);
  dataSet->Open();
  return dataSet;
}

}  // namespace merivo::batch
