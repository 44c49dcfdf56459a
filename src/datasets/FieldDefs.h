#pragma once

#include <string>

#include <merivo/framework/Classes.h>
#include <merivo/framework/Export.h>
#include <merivo/host/DB.h>

namespace merivo {

// The name of a field type as form files store it ("ftString", "ftInteger", ...).
MERIVO_EXPORT std::string FieldTypeName(TFieldType type);
// The field type of that name (compared without regard to case); Exception when unknown.
MERIVO_EXPORT TFieldType FieldTypeFromName(const std::string& name);

// The definition of a field: its name, type, caption and relative width.
class MERIVO_EXPORT TFieldDef : public TCollectionItem {
 public:
  explicit TFieldDef(TCollection* collection) : TCollectionItem(collection) {}
  std::string ClassName() const override { return "TFieldDef"; }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType value) { FDataType = value; }
  const std::string& DisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(const std::string& value) { FDisplayLabel = value; }
  // 0: the width of the widest value.
  int DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int value) { FDisplayWidth = value; }

  void Assign(const TPersistent& source) override;
  void DefineProperties(TPropertyList& props) override;

 protected:
  std::string GetDisplayName() const override { return FName.empty() ? ClassName() : FName; }

 private:
  std::string FName;
  TFieldType FDataType = TFieldType::ftString;
  std::string FDisplayLabel;
  int FDisplayWidth = 0;
};

// The field definitions of a dataset, in field order.
class MERIVO_EXPORT TFieldDefs : public TCollection {
 public:
  explicit TFieldDefs(TPersistent* owner);
  std::string ClassName() const override { return "TFieldDefs"; }
  TPersistent* GetOwner() const override { return FOwner; }

  TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
  TFieldDef& Add(const std::string& name, TFieldType dataType);

 private:
  TPersistent* FOwner;
};

}  // namespace merivo
