/*
 * Sets the report component's defaults, registers its properties by name with their getters and
 * setters, and copies settings by value. The component creates its marks, lists and dataset
 * bindings itself and keeps those objects until it is destroyed, so the setters copy into them and
 * leave the pointers alone. An item only points to its dataset and does not delete it;
 * Notification clears that pointer when a notice names the dataset.
 */
#include <merivo/core/Merivo.h>

#include <merivo/framework/TypInfo.h>

namespace merivo {

void TWRMarks::Assign(const TPersistent& source) {
  if (const auto* marks = dynamic_cast<const TWRMarks*>(&source)) {
    Prefix = marks->Prefix;
    Postfix = marks->Postfix;
    return;
  }
  TPersistent::Assign(source);
}

void TWRMarks::DefineProperties(TPropertyList& props) {
  TPersistent::DefineProperties(props);
  props.AddString(
      "Prefix", [this] { return Prefix; }, [this](const std::string& v) { Prefix = v; });
  props.AddString(
      "Postfix", [this] { return Postfix; }, [this](const std::string& v) { Postfix = v; });
}

TWRDSItem::TWRDSItem(TCollection* collection) : TCollectionItem(collection) {
  // Written straight to the field, without SetDsName; an item without a collection is named DS0.
  FDSName = "DS" + std::to_string(collection ? collection->Count() : 0);
}

void TWRDSItem::Assign(const TPersistent& source) {
  if (const auto* item = dynamic_cast<const TWRDSItem*>(&source)) {
    FDSName = item->FDSName;
    // Copies the pointer, so both items then refer to the same dataset.
    Dataset = item->Dataset;
    return;
  }
  TCollectionItem::Assign(source);
}

void TWRDSItem::DefineProperties(TPropertyList& props) {
  TCollectionItem::DefineProperties(props);
  // Writing goes through SetDsName, so a name set by property is also put in upper case, and a
  // blank one raises.
  props.AddString(
      "DSName", [this] { return FDSName; }, [this](const std::string& v) { SetDsName(v); });
  props.AddComponent("Dataset", Dataset);
}

void TWRDSItem::SetDsName(const std::string& value) {
  // Checked before the field is written, so a refused value leaves the old name in place. Trim
  // serves the test only: " ab " is stored as " AB ".
  if (Trim(value).empty())
    throw Exception("DsName value can not be empty!");
  FDSName = UpperCase(value);
}

TWRDatasets::TWRDatasets(TPersistent* owner)
    : TCollection("TWRDSItem", [](TCollection* c) { return new TWRDSItem(c); }), FOwner(owner) {}

TWRDSItem* TWRDatasets::GetDsItem(int index) const {
  // The cast relies on the factory given to the constructor, which makes TWRDSItem objects.
  return static_cast<TWRDSItem*>(Items(index));
}

void TWRDatasets::SetDsItem(int index, const TWRDSItem& value) {
  TWRDSItem* item = GetDsItem(index);
  item->Assign(value);
  item->SetDsName(UpperCase(item->DSName()));
  item->SetDisplayName(item->DSName());
}

TMerivo::TMerivo(TComponent* owner) : TComponent(owner) {
  FCustTagValues = new TStringList();
  FImageDirs = new TStringList();
  FMarks = new TWRMarks();
  FDataSetList = new TWRDatasets(this);
  FMarks->Prefix = "<#";
  FMarks->Postfix = ">";
  FTableCaptionsBold = true;
  FSavePrompt = false;
  FFilename.clear();
  FClipboardDelay = 500;
  FSteps = TWRSteps::All();
  FAutoTables = true;
  FSafePoolValues = true;
  // FDataSetList already exists here, as Notification needs it to find the items to clear.
  ReceiveNotices<TDataSet>();
  Reset();
}

TMerivo::~TMerivo() {
  DeleteTmpFile();
  delete FDataSetList;
  // Notification tests this pointer, so a notice that arrives during the remaining teardown
  // returns early.
  FDataSetList = nullptr;
  delete FMarks;
  FMarks = nullptr;
  CloseWord();
  delete FCustTagValues;
  FCustTagValues = nullptr;
  delete FImageDirs;
  FImageDirs = nullptr;
}

void TMerivo::DefineProperties(TPropertyList& props) {
  TComponent::DefineProperties(props);
  props.AddBoolean(
      "TableCaptionsBold", [this] { return FTableCaptionsBold; },
      [this](bool v) { FTableCaptionsBold = v; });
  props.AddString(
      "Filename", [this] { return FFilename; }, [this](const std::string& v) { FFilename = v; });
  props.AddBoolean(
      "SavePrompt", [this] { return FSavePrompt; }, [this](bool v) { FSavePrompt = v; });
  props.AddObject("Marks", [this] { return FMarks; });
  // The names follow the order of TWRStepItem, where step n is bit n: rs10_CustTagValues with
  // rs50_Conditions is 1 + 16 = 17. FromBits keeps the low seven bits.
  props.AddSet(
      "Steps",
      {"rs10_CustTagValues", "rs20_DatasetList", "rs30_FillTables", "rs40_DataPool",
       "rs50_Conditions", "rs60_Numerators", "rs70_OnTag"},
      [this] { return static_cast<uint64_t>(FSteps.Bits()); },
      [this](uint64_t v) { FSteps = TWRSteps::FromBits(static_cast<uint8_t>(v)); });
  props.AddObject("CustTagValues", [this] { return FCustTagValues; });
  props.AddEvent("OnTag", FOnTag);
  props.AddEvent("OnNeedSQL", FOnNeedSQL);
  props.AddObject("DataSetList", [this] { return FDataSetList; });
  props.AddBoolean(
      "AutoTables", [this] { return FAutoTables; }, [this](bool v) { FAutoTables = v; });
  props.AddBoolean(
      "SafePoolValues", [this] { return FSafePoolValues; },
      [this](bool v) { FSafePoolValues = v; });
  props.AddObject("ImageDirs", [this] { return FImageDirs; });
  props.AddString(
      "Locale", [this] { return FLocale; }, [this](const std::string& v) { SetLocale(v); });
}

void TMerivo::SetLocale(const std::string& value) {
  // Must come before FLocale is set: if the lookup raises, both the settings and the locale name
  // stay as they were.
  FFormatSettings = value.empty() ? DefaultFormatSettings() : LocaleFormatSettings(value);
  FLocale = value;
}

// Null changes nothing; otherwise the contents are copied and the caller keeps its object. The
// three setters below work alike.
void TMerivo::SetMarks(const TWRMarks* value) {
  if (value)
    FMarks->Assign(*value);
}

void TMerivo::SetCustTagValues(const TStrings* value) {
  if (value)
    FCustTagValues->Assign(*value);
}

void TMerivo::SetImageDirs(const TStrings* value) {
  if (value)
    FImageDirs->Assign(*value);
}

void TMerivo::SetDSList(const TWRDatasets* value) {
  if (value)
    FDataSetList->Assign(*value);
}

void TMerivo::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (dynamic_cast<TDataSet*>(component) == nullptr || FDataSetList == nullptr)
    return;
  // Several names may be bound to one dataset, so the loop goes on after a match.
  for (int i = 0; i < FDataSetList->Count(); ++i) {
    TWRDSItem* item = FDataSetList->GetDsItem(i);
    if (item->Dataset == component)
      item->Dataset = nullptr;
  }
}

}  // namespace merivo
