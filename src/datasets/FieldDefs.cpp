/*
 * Field definitions as a collection whose items can be stored by property name. Field types are
 * written as names and read back through one table, kTypeNames, and DefineProperties exposes each
 * definition's members, with the type going through that text form.
 */
#include <merivo/datasets/FieldDefs.h>

#include <array>
#include <utility>

#include <merivo/framework/TypInfo.h>

namespace merivo {

namespace {

constexpr std::array<std::pair<TFieldType, const char*>, 8> kTypeNames{{
    {TFieldType::ftUnknown, "ftUnknown"},
    {TFieldType::ftString, "ftString"},
    {TFieldType::ftInteger, "ftInteger"},
    {TFieldType::ftFloat, "ftFloat"},
    {TFieldType::ftCurrency, "ftCurrency"},
    {TFieldType::ftBoolean, "ftBoolean"},
    {TFieldType::ftDateTime, "ftDateTime"},
    {TFieldType::ftBlob, "ftBlob"},
}};

}  // namespace

std::string FieldTypeName(TFieldType type) {
  for (const auto& [t, name] : kTypeNames) {
    if (t == type)
      return name;
  }
  // A type missing from the table reads as ftUnknown instead of failing.
  return "ftUnknown";
}

TFieldType FieldTypeFromName(const std::string& name) {
  for (const auto& [t, typeName] : kTypeNames) {
    // Letter case is ignored here, so "FTSTRING" gives ftString too.
    if (SameText(name, typeName))
      return t;
  }
  throw Exception("Unknown field type \"" + name + "\"");
}

void TFieldDef::Assign(const TPersistent& source) {
  const auto* def = dynamic_cast<const TFieldDef*>(&source);
  // A source of another class goes to the base Assign, and none of the four members below is
  // touched.
  if (!def) {
    TCollectionItem::Assign(source);
    return;
  }
  FName = def->FName;
  FDataType = def->FDataType;
  FDisplayLabel = def->FDisplayLabel;
  FDisplayWidth = def->FDisplayWidth;
}

void TFieldDef::DefineProperties(TPropertyList& props) {
  TCollectionItem::DefineProperties(props);
  props.AddString(
      "Name", [this] { return FName; }, [this](const std::string& v) { FName = v; });
  // An unknown name throws before FDataType is assigned, so the old type stays.
  props.AddString(
      "DataType", [this] { return FieldTypeName(FDataType); },
      [this](const std::string& v) { FDataType = FieldTypeFromName(v); });
  props.AddString(
      "DisplayLabel", [this] { return FDisplayLabel; },
      [this](const std::string& v) { FDisplayLabel = v; });
  props.AddInt(
      "DisplayWidth", [this] { return FDisplayWidth; }, [this](int v) { FDisplayWidth = v; });
}

TFieldDefs::TFieldDefs(TPersistent* owner)
    : TCollection("TFieldDef", [](TCollection* c) { return new TFieldDef(c); }), FOwner(owner) {}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType) {
  // The cast holds because the factory given in the constructor makes TFieldDef items.
  auto* def = static_cast<TFieldDef*>(TCollection::Add());
  def->SetName(name);
  def->SetDataType(dataType);
  return *def;
}

}  // namespace merivo
