/*
 * Keeps field definitions and records side by side, matched by position: value i of a record
 * belongs to definition i. Both are filled while the dataset is closed; opening turns the
 * definitions into fields, and the values are then read straight from the stored records by index.
 */
#include <merivo/datasets/MemDataSet.h>

#include <merivo/framework/TypInfo.h>

namespace merivo {

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner), FFieldDefs(this) {}

TMemDataSet::~TMemDataSet() {
  // Runs while FFieldDefs and FRecords still exist; the base destructor starts only after they are
  // gone.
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
  FRecords.push_back(std::move(values));
}

void TMemDataSet::InternalOpen() {
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const TFieldDef& def = *FFieldDefs.Items(i);
    TField& field = AddField(def.Name(), def.DataType());
    field.SetDisplayLabel(def.DisplayLabel());
    // A defined width above 0 wins; otherwise the width is measured anew at each opening, from the
    // records held then.
    field.SetDisplayWidth(def.DisplayWidth() > 0 ? def.DisplayWidth() : WidestValue(FRecords, i));
  }
}

void TMemDataSet::InternalClose() {
  // Only the fields go; definitions and records stay for the next opening.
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
