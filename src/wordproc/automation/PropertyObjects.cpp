/*
 * Gives automation clients the document's built-in and custom properties as a collection that
 * hands out an object for the property asked for. Neither object holds a pointer into the model:
 * both keep the document and a flag choosing between the two lists, and the property object adds
 * the name, so each call looks the data up again. An index or name is checked when the item is
 * fetched, and the name is looked up once more at every later read or write. Writing a text value
 * is the one change made here, and it marks the document as changed.
 */
#include <merivo/wordproc/automation/Objects.h>
#include <merivo/wordproc/automation/WordObject.h>

namespace merivo::wordproc {

namespace {

// Property types of automation (MsoDocProperties).
constexpr int64_t msoPropertyTypeString = 4;
// Any other type: the value is carried as the file had it.
constexpr int64_t msoPropertyTypeOther = 0;

class TPropertyObject : public TWordObject {
 public:
  TPropertyObject(std::shared_ptr<TWordInstance> instance, std::shared_ptr<TOpenDocument> document,
                  bool builtIn, std::string name)
      : TWordObject(Class(), std::move(instance), std::move(document)),
        FBuiltIn(builtIn),
        FName(std::move(name)) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("DocumentProperty");
      c.DefineGet("Name", 0, 0, Bind(&TPropertyObject::Name));
      c.DefineGet("Value", 0, 0, Bind(&TPropertyObject::GetValue));
      c.DefinePut("Value", 0, Bind(&TPropertyObject::PutValue));
      c.DefineGet("Type", 0, 0, Bind(&TPropertyObject::Type));
      return c;
    }();
    return members;
  }

  // Finds the property anew on each call, since the lists are vectors whose elements can move when
  // the list changes, which would leave a kept pointer dangling. The call fails when no property
  // of that name is left. Use the reference at once and do not store it.
  TDocumentProperty& Property(const TAutoArgs& args) const {
    TDocumentProperties& properties = FDocument->Model().Others().Properties();
    TDocumentProperty* property =
        FindProperty(FBuiltIn ? properties.BuiltIn : properties.Custom, FName);
    if (!property)
      args.Fail("the property " + FName + " has been deleted");
    return *property;
  }

  OleVariant Name(const TAutoArgs& args) { return Property(args).Name; }
  OleVariant GetValue(const TAutoArgs& args) { return Property(args).Value; }
  OleVariant Type(const TAutoArgs& args) {
    return Property(args).IsText ? msoPropertyTypeString : msoPropertyTypeOther;
  }

  // Only text properties take a new value.
  OleVariant PutValue(const TAutoArgs& args) {
    TDocumentProperty& property = Property(args);
    if (!property.IsText)
      args.Fail("the property " + FName + " is not of text type");
    property.Value = args.Str(0);
    FDocument->Changed();
    return {};
  }

  bool FBuiltIn;
  std::string FName;
};

// BuiltInDocumentProperties or CustomDocumentProperties: items by name or by index.
class TPropertiesObject : public TWordObject {
 public:
  TPropertiesObject(std::shared_ptr<TWordInstance> instance,
                    std::shared_ptr<TOpenDocument> document, bool builtIn)
      : TWordObject(Class(), std::move(instance), std::move(document)), FBuiltIn(builtIn) {}

 private:
  static const TAutoClass& Class() {
    static const TAutoClass members = [] {
      TAutoClass c("DocumentProperties");
      c.DefineGet("Count", 0, 0, Bind(&TPropertiesObject::Count));
      c.DefineGet("Item", 1, 1, Bind(&TPropertiesObject::Item));
      return c;
    }();
    return members;
  }

  // Returned by reference from the model, so Count and Item see properties added or removed since
  // the collection was made.
  std::vector<TDocumentProperty>& List() const {
    TDocumentProperties& properties = FDocument->Model().Others().Properties();
    return FBuiltIn ? properties.BuiltIn : properties.Custom;
  }

  OleVariant Count(const TAutoArgs&) { return static_cast<int64_t>(List().size()); }

  OleVariant Item(const TAutoArgs& args) {
    std::vector<TDocumentProperty>& list = List();
    std::string name;
    // A string is taken as a name even if it holds digits: "2" looks for a property called 2,
    // while the number 2 means the second item.
    if (args.Raw(0).VarType() == OleVariant::TVarType::String) {
      name = args.Str(0);
      if (!FindProperty(list, name))
        args.Fail("the document has no property " + name);
    } else {
      const int64_t index = args.Int(0);
      // Indexes count from 1: with three properties, 1 to 3 pass and 0 or 4 fail. The check must
      // come before the subtraction, which would turn 0 into a huge size_t.
      if (index < 1 || index > static_cast<int64_t>(list.size()))
        args.Fail("the collection has no item " + std::to_string(index));
      // The index becomes a name here, so the new object keeps to this property when others are
      // added or removed ahead of it.
      name = list[static_cast<size_t>(index - 1)].Name;
    }
    return DispatchPtr(std::make_shared<TPropertyObject>(FInstance, FDocument, FBuiltIn, name));
  }

  bool FBuiltIn;
};

}  // namespace

DispatchPtr NewPropertiesObject(std::shared_ptr<TWordInstance> instance,
                                std::shared_ptr<TOpenDocument> document, bool builtIn) {
  return std::make_shared<TPropertiesObject>(std::move(instance), std::move(document), builtIn);
}

}  // namespace merivo::wordproc
