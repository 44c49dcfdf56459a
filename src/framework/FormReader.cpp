#include <errno.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include <merivo/framework/FormEntries.h>
#include <merivo/framework/FormFiles.h>
#include <merivo/framework/PropertySnapshot.h>
#include <merivo/framework/TypInfo.h>

namespace merivo {

namespace {

using json = nlohmann::ordered_json;
using namespace formfile;

// Pairs BeginUpdate with EndUpdate by scope, so the collection also leaves its update state when
// adding or filling an item throws.
struct TUpdateGuard {
  explicit TUpdateGuard(TCollection& collection) : Collection(collection) {
    Collection.BeginUpdate();
  }
  ~TUpdateGuard() { Collection.EndUpdate(); }
  TCollection& Collection;
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Joins a property path for messages: an empty path and "Width" give "Width", while "Columns[0]"
// and "Width" give "Columns[0].Width".
std::string Member(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

// How deeply the arrays and objects of JSON text nest, in one pass over the text (the
// parser's callback would make reading large forms quadratic). Text that is no JSON is
// the parser's to report.
int NestingDepth(const std::string& text) {
  // Counts the brackets still open: {"a": ["]"]} reaches 2, because the bracket inside the string
  // is skipped.
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and an escaped backslash does not hide the closing quote.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Reads a form file in two passes: the first checks everything (structure, classes,
// names, property names and value types, referenced components and handlers) without
// touching the form; the second changes the form, and puts it back as it was when a
// setter still refuses a value.
class TFormReader {
 public:
  TFormReader(const std::string& fileName, TComponent& root) : FFileName(fileName), FRoot(root) {}

  void Read() {
    const json form = Load();
    Validate(form);
    Apply();
  }

 private:
  // One component of the file: an existing component of the form of that name, or a
  // new one of the class.
  struct TEntry {
    std::string Where;
    std::string Name;
    // Once the entry is stored, exactly one of Class and Existing is set: Class for a component to
    // create, Existing for one to update in place.
    const TComponentClass* Class = nullptr;
    TComponent* Existing = nullptr;
    // Null when the entry has no properties; the component's values are then left alone.
    const json* Properties = nullptr;
  };

  // Exactly 1000 levels still pass; 1001 are refused.
  static constexpr int kMaxDepth = 1000;

  [[noreturn]] void Fail(const std::string& where, const std::string& message) const {
    throw Exception(FFileName + ": " + (where.empty() ? "" : where + ": ") + message);
  }

  json Load() const {
    std::FILE* file = std::fopen(FFileName.c_str(), "rb");
    if (!file)
      Fail("", std::string("the form file cannot be opened (") + std::strerror(errno) + ")");
    std::string text;
    char buffer[65536];
    size_t n = 0;
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart, and it must be asked before the file is closed.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      text.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
      Fail("", "the form file cannot be read");
    // The checks below walk the values recursively: nesting no form file needs is refused
    // before parsing.
    if (NestingDepth(text) > kMaxDepth)
      Fail("",
           "the values are nested too deeply (more than " + std::to_string(kMaxDepth) + " levels)");
    try {
      return json::parse(text);
    } catch (const json::exception& e) {
      // A syntax error, or a number beyond what a double holds.
      Fail("", std::string("malformed JSON (") + e.what() + ")");
    }
  }

  // Fails unless object holds only the keys allowed.
  void CheckKeys(const json& object, const std::string& where,
                 std::initializer_list<const char*> allowed) const {
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (const char* name : allowed)
        known = known || key == name;
      if (!known)
        Fail(where, "unknown entry " + Quoted(key));
    }
  }

  // A missing key and a value of another type fail alike; an empty string is accepted, as it
  // stands for an unnamed component.
  std::string Text(const json& object, const char* key, const std::string& where) const {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
      Fail(where, Quoted(key) + " must be a string");
    return it->get<std::string>();
  }

  void CheckName(const std::string& name, const std::string& where) const {
    if (!name.empty() && !IsValidIdent(name)) {
      Fail(where, Quoted(name) + " is not a valid component name");
    }
  }

  // References are matched in upper case. Empty names are not put into the set, so "" is refused
  // as a reference.
  bool Known(const std::string& name) const { return FNames.count(UpperCase(name)) != 0; }

  void Validate(const json& form) {
    if (!form.is_object())
      Fail("", "a form file holds one JSON object");
    CheckKeys(form, "", {kClass, kName, kProperties, kComponents});
    const std::string className = Text(form, kClass, "");
    FRootName = Text(form, kName, "");
    const std::string where = RootEntry(FRootName);
    if (!SameText(className, FRoot.ClassName())) {
      Fail(where,
           "the class " + Quoted(className) + " is not the form's class " + FRoot.ClassName());
    }
    CheckName(FRootName, where);
    // A form that itself has an owner must not take the name of one of its siblings; finding the
    // form itself under that name is fine.
    if (const TComponent* owner = FRoot.Owner()) {
      const TComponent* other = owner->FindComponent(FRootName);
      if (other && other != &FRoot) {
        Fail(where, "the owner of the form already has a component named " + FRootName);
      }
    }
    if (!FRootName.empty())
      FNames.insert(UpperCase(FRootName));
    // Components already on the form count as targets for references even when the file does not
    // list them.
    for (int i = 0; i < FRoot.ComponentCount(); ++i) {
      if (!FRoot.Components(i)->Name().empty())
        FNames.insert(UpperCase(FRoot.Components(i)->Name()));
    }

    if (const auto it = form.find(kComponents); it != form.end()) {
      if (!it->is_array())
        Fail("", Quoted(kComponents) + " must be an array");
      // Kept apart from FNames, which already holds the form's existing components: listing one of
      // those is an update, while listing a name twice in the file is an error.
      std::set<std::string> inFile;
      for (size_t i = 0; i < it->size(); ++i) {
        const json& item = (*it)[i];
        const std::string at = std::string(kComponents) + "[" + std::to_string(i) + "]";
        if (!item.is_object())
          Fail(at, "a component must be a JSON object");
        TEntry entry;
        const std::string entryClass = Text(item, kClass, at);
        entry.Name = Text(item, kName, at);
        // From here on messages can show the name as well as the index; until the name has been
        // read, only the index is known.
        entry.Where = ComponentEntry(i, entry.Name);
        CheckKeys(item, entry.Where, {kClass, kName, kProperties});
        CheckName(entry.Name, entry.Where);
        if (!entry.Name.empty()) {
          if (SameText(entry.Name, FRootName))
            Fail(entry.Where, "the name is the form's own");
          // Compared in upper case, so "Grid1" and "GRID1" clash.
          if (!inFile.insert(UpperCase(entry.Name)).second) {
            Fail(entry.Where, "the name is used twice in the form file");
          }
        }
        entry.Existing = FRoot.FindComponent(entry.Name);
        // An existing component can be updated but not turned into another class, so a differing
        // class name is an error rather than a reason to replace it.
        if (entry.Existing && !SameText(entry.Existing->ClassName(), entryClass)) {
          Fail(entry.Where, "the form already has " + entry.Name + " as a " +
                                entry.Existing->ClassName() + ", not a " + entryClass);
        }
        if (!entry.Existing) {
          entry.Class = FindClass(entryClass);
          if (!entry.Class)
            Fail(entry.Where, "unknown class " + Quoted(entryClass));
        }
        if (const auto props = item.find(kProperties); props != item.end()) {
          entry.Properties = &*props;
        }
        if (!entry.Name.empty())
          FNames.insert(UpperCase(entry.Name));
        // Entries keep the order of the file, which Apply relies on when it pairs them with their
        // targets by index.
        FEntries.push_back(std::move(entry));
      }
    }

    // Property checks wait until the loop above has gathered the names of all components, because
    // the form's own properties may refer to them.
    if (const auto props = form.find(kProperties); props != form.end()) {
      FRootProperties = &*props;
      ValidateProperties(FRoot, *FRootProperties, where, "");
    }
    for (const TEntry& entry : FEntries) {
      if (!entry.Properties)
        continue;
      if (entry.Existing) {
        ValidateProperties(*entry.Existing, *entry.Properties, entry.Where, "");
      } else {
        // An instance of its own, outside the form, shows the properties of the class.
        const std::unique_ptr<TComponent> probe(entry.Class->Create(nullptr));
        ValidateProperties(*probe, *entry.Properties, entry.Where, "");
      }
    }
  }

  // Looks each key up in the object's property list and checks the value against that property's
  // kind. It recurses through ValidateValue and ValidateObject into nested objects, with path
  // growing at each level for the messages.
  void ValidateProperties(TPersistent& object, const json& props, const std::string& where,
                          const std::string& path) const {
    if (!props.is_object()) {
      Fail(where, path.empty() ? Quoted(kProperties) + " must be a JSON object"
                               : "property " + Quoted(path) + ": a JSON object is expected");
    }
    const TPropertyList list = GetPropList(object);
    for (const auto& [key, value] : props.items()) {
      const TPropInfo* info = list.Find(key);
      if (!info)
        Fail(where, "unknown property " + Quoted(Member(path, key)));
      ValidateValue(*info, value, where, Member(path, info->Name));
    }
  }

  void ValidateValue(const TPropInfo& info, const json& value, const std::string& where,
                     const std::string& path) const {
    const auto expect = [&](bool ok, const char* what) {
      if (!ok)
        Fail(where, "property " + Quoted(path) + ": " + what + " is expected");
    };
    switch (info.Kind) {
      case TPropKind::String:
        expect(value.is_string(), "a string");
        break;
      case TPropKind::Boolean:
        expect(value.is_boolean(), "true or false");
        break;
      case TPropKind::Integer:
        expect(value.is_number_integer() &&
                   !(value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX),
               "a whole number");
        if (value.get<int64_t>() < info.MinInt || value.get<int64_t>() > info.MaxInt) {
          Fail(where, "property " + Quoted(path) + ": a whole number from " +
                          std::to_string(info.MinInt) + " to " + std::to_string(info.MaxInt) +
                          " is expected, not " + std::to_string(value.get<int64_t>()));
        }
        break;
      case TPropKind::Set:
        expect(value.is_array(), "an array of element names");
        for (const json& element : value) {
          expect(element.is_string(), "an array of element names");
          if (ElementIndex(info, element.get<std::string>()) < 0) {
            Fail(where, "property " + Quoted(path) + ": unknown element " +
                            Quoted(element.get<std::string>()));
          }
        }
        break;
      case TPropKind::Object:
        ValidateObject(info.GetObject(), value, where, path);
        break;
      case TPropKind::Component:
        if (value.is_null())
          break;
        expect(value.is_string(), "a component name or null");
        if (!Known(value.get<std::string>())) {
          Fail(where, "property " + Quoted(path) + ": unknown component " +
                          Quoted(value.get<std::string>()));
        }
        break;
      case TPropKind::Event:
        if (value.is_null())
          break;
        expect(value.is_string(), "a handler name or null");
        if (!Handlers().Contains(value.get<std::string>())) {
          Fail(where, "property " + Quoted(path) + ": unknown handler " +
                          Quoted(value.get<std::string>()));
        }
        break;
    }
  }

  // Chooses the JSON form by the object's dynamic type: null for no object, an array of strings
  // for TStrings, an array of objects for TCollection, and a nested properties object for the
  // rest. ApplyObject makes the same choice and reads the values without checking them again.
  void ValidateObject(TPersistent* object, const json& value, const std::string& where,
                      const std::string& path) const {
    const auto expect = [&](bool ok, const char* what) {
      if (!ok)
        Fail(where, "property " + Quoted(path) + ": " + what + " is expected");
    };
    if (!object) {
      expect(value.is_null(), "null");
    } else if (dynamic_cast<const TStrings*>(object)) {
      expect(value.is_array(), "an array of lines");
      for (const json& line : value)
        expect(line.is_string(), "an array of lines");
    } else if (const auto* collection = dynamic_cast<const TCollection*>(object)) {
      expect(value.is_array(), "an array of items");
      // An item of a collection of its own shows the properties of the item class.
      TCollection probe(collection->ItemClassName(), collection->ItemFactory());
      // One sample item serves for checking all elements, so the real collection is neither
      // cleared nor extended. An element that is no JSON object fails in ValidateProperties under
      // its own index.
      TCollectionItem* item = probe.Add();
      for (size_t i = 0; i < value.size(); ++i) {
        ValidateProperties(*item, value[i], where, path + "[" + std::to_string(i) + "]");
      }
    } else {
      ValidateProperties(*object, value, where, path);
    }
  }

  // The index found is also the element's bit number in the set value, hence the limit of 64.
  // Names are compared without regard to case; -1 means no match.
  static int ElementIndex(const TPropInfo& info, const std::string& name) {
    for (size_t i = 0; i < info.SetElements.size() && i < 64; ++i) {
      if (SameText(info.SetElements[i], name))
        return static_cast<int>(i);
    }
    return -1;
  }

  // Changes the form under one try block. Snapshots of the form and of the existing components are
  // taken before the first change, so a failure at any later step has the earlier values to go
  // back to.
  void Apply() {
    const std::string oldRootName = FRoot.Name();
    const TPropertySnapshot rootSnapshot(FRoot);
    std::vector<std::pair<TComponent*, TPropertySnapshot>> snapshots;
    for (const TEntry& entry : FEntries) {
      if (entry.Existing)
        snapshots.emplace_back(entry.Existing, TPropertySnapshot(*entry.Existing));
    }
    std::vector<TComponent*> created;
    std::string where = RootEntry(FRootName);
    try {
      // The form is renamed before references are resolved, because Resolve compares against its
      // current name and the file refers to it by the new one.
      FRoot.SetName(FRootName);
      // Every component first, so that references between them resolve.
      std::vector<TComponent*> targets;
      for (const TEntry& entry : FEntries) {
        where = entry.Where;
        TComponent* target = entry.Existing;
        if (!target) {
          target = entry.Class->Create(&FRoot);
          // Recorded before SetName, so that a component whose name is refused is deleted with the
          // others.
          created.push_back(target);
          target->SetName(entry.Name);
        }
        // One target is added for each entry, whether created or existing, so targets[i] belongs
        // to FEntries[i].
        targets.push_back(target);
      }
      where = RootEntry(FRootName);
      if (FRootProperties)
        ApplyProperties(FRoot, *FRootProperties, "");
      for (size_t i = 0; i < FEntries.size(); ++i) {
        where = FEntries[i].Where;
        if (FEntries[i].Properties)
          ApplyProperties(*targets[i], *FEntries[i].Properties, "");
      }
    } catch (const std::exception& e) {
      // Components made by this read go first, newest first, and then the surviving ones get their
      // values back.
      for (auto it = created.rbegin(); it != created.rend(); ++it)
        delete *it;
      for (const auto& [component, snapshot] : snapshots)
        snapshot.Restore(*component);
      rootSnapshot.Restore(FRoot);
      try {
        FRoot.SetName(oldRootName);
      } catch (const Exception&) {
        // The old name was valid before and nothing else took it.
      }
      // The failure leaves as an Exception with the file name and the entry that where named when
      // the step failed.
      Fail(where, (FProperty.empty() ? "" : "property " + Quoted(FProperty) + ": ") + e.what());
    }
  }

  void ApplyProperties(TPersistent& object, const json& props, const std::string& path) {
    const TPropertyList list = GetPropList(object);
    for (const auto& [key, value] : props.items()) {
      // Find is dereferenced untested because validation has already found each key in the
      // properties of this object or of a sample of its class.
      const TPropInfo& info = *list.Find(key);
      FProperty = Member(path, info.Name);
      ApplyValue(info, value, FProperty);
    }
    FProperty.clear();
  }

  void ApplyValue(const TPropInfo& info, const json& value, const std::string& path) {
    switch (info.Kind) {
      case TPropKind::String:
        info.SetString(value.get<std::string>());
        break;
      case TPropKind::Boolean:
        info.SetBool(value.get<bool>());
        break;
      case TPropKind::Integer:
        info.SetInt(value.get<int64_t>());
        break;
      case TPropKind::Set: {
        // Elements are gathered into one mask and set in a single call: those with index 0 and 2
        // give 1 | 4 = 5. An empty array gives 0, which clears the set.
        uint64_t bits = 0;
        for (const json& element : value) {
          bits |= uint64_t{1} << ElementIndex(info, element.get<std::string>());
        }
        info.SetSet(bits);
        break;
      }
      case TPropKind::Object:
        ApplyObject(info.GetObject(), value, path);
        break;
      case TPropKind::Component:
        // Resolve can find components created by this read, since all of them exist and are named
        // before properties are applied.
        info.SetComponent(value.is_null() ? nullptr : Resolve(value.get<std::string>()));
        break;
      case TPropKind::Event:
        // Null becomes an empty handler name, the counterpart of the writer, which stores an empty
        // handler name as null.
        info.BindHandler(value.is_null() ? std::string() : value.get<std::string>());
        break;
    }
  }

  void ApplyObject(TPersistent* object, const json& value, const std::string& path) {
    // For a property without an object the checks accept only null, so there is nothing to set.
    if (!object)
      return;
    if (auto* strings = dynamic_cast<TStrings*>(object)) {
      // The lines of the file replace the present ones instead of being added to them; an empty
      // array leaves the list empty.
      strings->Clear();
      for (const json& line : value)
        strings->Add(line.get<std::string>());
    } else if (auto* collection = dynamic_cast<TCollection*>(object)) {
      const TUpdateGuard guard(*collection);
      // Items are rebuilt from nothing, so properties an item leaves out take the values of a new
      // item, not those of the item formerly at that index.
      collection->Clear();
      for (size_t i = 0; i < value.size(); ++i) {
        ApplyProperties(*collection->Add(), value[i], path + "[" + std::to_string(i) + "]");
      }
    } else {
      ApplyProperties(*object, value, path);
    }
  }

  TComponent* Resolve(const std::string& name) const {
    // The form is tested first because it is not among its own components, which are what
    // FindComponent searches.
    if (SameText(name, FRoot.Name()))
      return &FRoot;
    return FRoot.FindComponent(name);
  }

  // A reference, not a copy: the caller's string has to outlive the reader.
  const std::string& FFileName;
  TComponent& FRoot;
  std::string FRootName;
  const json* FRootProperties = nullptr;
  std::vector<TEntry> FEntries;
  // Upper-case names that references may use: the form's and its components'.
  std::set<std::string> FNames;
  // The property being set, for the message when a setter refuses the value.
  std::string FProperty;
};

}  // namespace

void ReadComponentFile(const std::string& fileName, TComponent& root) {
  TFormReader(fileName, root).Read();
}

}  // namespace merivo
