/*
 * Copies the published property values of an object into a list and writes them back by position.
 * The constructor and RestoreValue switch on the same property kinds and use the same TValue field
 * for each, so a change to one needs the same change to the other. Nested objects are stored by
 * content, and both directions recurse through them.
 */
#include <merivo/framework/PropertySnapshot.h>

namespace merivo {

namespace {

// Pairs BeginUpdate with EndUpdate through the destructor, so the collection leaves its update
// state even when restoring an item throws.
struct TUpdateGuard {
  explicit TUpdateGuard(TCollection& collection) : Collection(collection) {
    Collection.BeginUpdate();
  }
  ~TUpdateGuard() { Collection.EndUpdate(); }
  TCollection& Collection;
};

}  // namespace

TPropertySnapshot::TPropertySnapshot(TPersistent& object) {
  const TPropertyList props = GetPropList(object);
  for (const TPropInfo& info : props.Items()) {
    TValue value;
    switch (info.Kind) {
      case TPropKind::String:
        value.Text = info.GetString();
        break;
      case TPropKind::Boolean:
        value.Flag = info.GetBool();
        break;
      case TPropKind::Integer:
        value.Number = info.GetInt();
        break;
      case TPropKind::Set:
        value.Bits = info.GetSet();
        break;
      case TPropKind::Component:
        // A component is held by pointer, not by content, so it must still exist when the value is
        // put back.
        value.Component = info.GetComponent();
        break;
      case TPropKind::Event:
        value.Event = info.GetEvent();
        break;
      case TPropKind::Object: {
        TPersistent* nested = info.GetObject();
        // Strings and collections are tested before the general case, which would record just
        // their published properties and lose the lines or items. A null object fails both casts
        // and stays None.
        if (const auto* strings = dynamic_cast<const TStrings*>(nested)) {
          value.ObjectKind = TObjectKind::Strings;
          for (int i = 0; i < strings->Count(); ++i)
            value.Lines.push_back(strings->Get(i));
        } else if (const auto* collection = dynamic_cast<const TCollection*>(nested)) {
          value.ObjectKind = TObjectKind::Collection;
          for (int i = 0; i < collection->Count(); ++i) {
            value.Parts.emplace_back(*collection->Items(i));
          }
        } else if (nested) {
          value.ObjectKind = TObjectKind::Other;
          value.Parts.emplace_back(*nested);
        }
        break;
      }
    }
    // Every property gets a value, a null object included, because Restore matches values to
    // properties by index.
    FValues.push_back(std::move(value));
  }
}

void TPropertySnapshot::Restore(TPersistent& object) const {
  const TPropertyList props = GetPropList(object);
  const auto& items = props.Items();
  for (size_t i = 0; i < items.size() && i < FValues.size(); ++i) {
    // The try block lies inside the loop, so a refused value does not stop the properties after
    // it.
    try {
      RestoreValue(items[i], FValues[i]);
    } catch (const std::exception&) {
      // Left out; see Restore.
    }
  }
}

void TPropertySnapshot::RestoreValue(const TPropInfo& info, const TValue& value) {
  switch (info.Kind) {
    case TPropKind::String:
      info.SetString(value.Text);
      break;
    case TPropKind::Boolean:
      info.SetBool(value.Flag);
      break;
    case TPropKind::Integer:
      info.SetInt(value.Number);
      break;
    case TPropKind::Set:
      info.SetSet(value.Bits);
      break;
    case TPropKind::Component:
      info.SetComponent(value.Component);
      break;
    case TPropKind::Event:
      info.SetEvent(value.Event);
      break;
    case TPropKind::Object: {
      TPersistent* nested = info.GetObject();
      // Nested objects are restored in place, not created: when the property is null now, its
      // stored content is skipped.
      if (!nested)
        break;
      if (value.ObjectKind == TObjectKind::Strings) {
        auto& strings = dynamic_cast<TStrings&>(*nested);
        strings.Clear();
        for (const std::string& line : value.Lines)
          strings.Add(line);
      } else if (value.ObjectKind == TObjectKind::Collection) {
        auto& collection = dynamic_cast<TCollection&>(*nested);
        const TUpdateGuard guard(collection);
        collection.Clear();
        for (const TPropertySnapshot& item : value.Parts)
          item.Restore(*collection.Add());
      } else if (value.ObjectKind == TObjectKind::Other) {
        // The constructor stores exactly one part for this kind, so front has an element to
        // return.
        value.Parts.front().Restore(*nested);
      }
      break;
    }
  }
}

}  // namespace merivo
