#include "datasets/MemDataSet.h"

#include "framework/TypInfo.h"

namespace merivo {

namespace {

// Whether value may stand in a field of that type; an integer is widened for float
// and currency fields.
bool FitValue(TFieldValue& value, TFieldType type) {
  if (std::holds_alternative<std::monostate>(value))
    return true;
  switch (type) {
    case TFieldType::ftUnknown:
      return true;
    case TFieldType::ftString:
    case TFieldType::ftBlob:
      return std::holds_alternative<std::string>(value);
    case TFieldType::ftInteger:
      return std::holds_alternative<int64_t>(value);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      if (const auto* i = std::get_if<int64_t>(&value))
        value = static_cast<double>(*i);
      return std::holds_alternative<double>(value);
    case TFieldType::ftBoolean:
      return std::holds_alternative<bool>(value);
    case TFieldType::ftDateTime:
      return std::holds_alternative<TDateTime>(value);
  }
  return false;
}

}  // namespace

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner), FFieldDefs(this) {}

TMemDataSet::~TMemDataSet() {
  BeginDestroy();
}

void TMemDataSet::CheckInactive(const std::string& what) const {
  if (Active())
    throw Exception(DisplayName() + ": Cannot " + what + " while the dataset is open");
}

void TMemDataSet::AddFieldDef(const std::string& name, TFieldType dataType,
                              const std::string& displayLabel, int displayWidth) {
  CheckInactive("define fields");
  TFieldDef& def = FFieldDefs.Add(name, dataType);
  def.SetDisplayLabel(displayLabel);
  def.SetDisplayWidth(displayWidth);
}

void TMemDataSet::AppendRecord(TRecord values) {
  CheckInactive("append records");
  if (static_cast<int>(values.size()) != FFieldDefs.Count()) {
    throw Exception(DisplayName() + ": A record of " + std::to_string(values.size()) +
                    " values does not fit " + std::to_string(FFieldDefs.Count()) + " fields");
  }
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = *FFieldDefs.Items(i);
    if (!FitValue(values[static_cast<size_t>(i)], def.DataType())) {
      throw Exception(DisplayName() + ": The value '" +
                      FieldValueText(values[static_cast<size_t>(i)]) + "' does not fit field " +
                      def.Name() + " (" + FieldTypeName(def.DataType()) + ")");
    }
  }
  FRecords.push_back(std::move(values));
}

void TMemDataSet::InternalOpen() {
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = *FFieldDefs.Items(i);
    TField& field = AddField(def.Name(), def.DataType());
    field.SetDisplayLabel(def.DisplayLabel());
    field.SetDisplayWidth(def.DisplayWidth() > 0 ? def.DisplayWidth() : WidestValue(FRecords, i));
  }
}

void TMemDataSet::InternalClose() {
  ClearFields();
}

TFieldValue TMemDataSet::InternalValue(int recordIndex, int fieldIndex) const {
  const TRecord& record = FRecords[static_cast<size_t>(recordIndex)];
  // Definitions added after a record was appended read as null there.
  if (static_cast<size_t>(fieldIndex) >= record.size())
    return std::monostate();
  return record[static_cast<size_t>(fieldIndex)];
}

void TMemDataSet::DefineProperties(TPropertyList& props) {
  TDataSet::DefineProperties(props);
  props.AddObject("FieldDefs", [this] { return &FFieldDefs; });
}

}  // namespace merivo
