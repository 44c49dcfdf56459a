#pragma once

#include <string>
#include <vector>

#include <merivo/datasets/FieldDefs.h>
#include <merivo/datasets/Records.h>
#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// A dataset whose records live in memory: fields are defined and records appended
// while it is closed; opening it makes one field per definition.
class MERIVO_EXPORT TMemDataSet : public TDataSet {
 public:
  explicit TMemDataSet(TComponent* owner);
  ~TMemDataSet() override;
  std::string ClassName() const override { return "TMemDataSet"; }

  TFieldDefs& FieldDefs() { return FFieldDefs; }
  // Defines a field; a display label left empty is the name, a display width of 0
  // the length of the widest value. Exception while open.
  void AddFieldDef(const std::string& name, TFieldType dataType,
                   const std::string& displayLabel = "", int displayWidth = 0);
  // Appends a record of one value per field definition. Each value is kept as it comes,
  // also one of another kind than its field's type (a real in an integer field, text in
  // a date field), as a query's records hold them. Exception while open, and when the
  // count of values is not that of the definitions.
  void AppendRecord(TRecord values);

  void DefineProperties(TPropertyList& props) override;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  int InternalRecordCount() const override { return static_cast<int>(FRecords.size()); }
  TFieldValue InternalValue(int recordIndex, int fieldIndex) const override;

 private:
  void CheckInactive(const std::string& what) const;

  TFieldDefs FFieldDefs;
  TRecords FRecords;
};

}  // namespace merivo
