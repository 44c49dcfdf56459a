#pragma once

#include <any>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <merivo/framework/Classes.h>
#include <merivo/framework/Events.h>
#include <merivo/framework/Export.h>

namespace merivo {

enum class TPropKind {
  String,
  Boolean,
  Integer,
  Set,        // a set of named elements, held as a bit mask (bit n: element n)
  Object,     // an owned object (TStrings, TCollection, other TPersistent) streamed by content
  Component,  // a reference to another component of the form, stored by name
  Event,      // a method reference, stored by handler name
};

// One published property with the accessors of its kind.
struct MERIVO_EXPORT TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::String;
  std::function<std::string()> GetString;
  std::function<void(const std::string&)> SetString;
  std::function<bool()> GetBool;
  std::function<void(bool)> SetBool;
  std::function<int64_t()> GetInt;
  std::function<void(int64_t)> SetInt;
  // The values a form may give an integer property.
  int64_t MinInt = INT64_MIN;
  int64_t MaxInt = INT64_MAX;
  std::vector<std::string> SetElements;
  std::function<uint64_t()> GetSet;
  std::function<void(uint64_t)> SetSet;
  std::function<TPersistent*()> GetObject;
  std::function<TComponent*()> GetComponent;
  // Exception when the component is not of the property's class.
  std::function<void(TComponent*)> SetComponent;
  std::function<std::string()> GetHandlerName;
  // Binds the handler registered under the name; an empty name clears the event.
  std::function<void(const std::string&)> BindHandler;
  // The event as a whole (handler and name), so that a value can be put back exactly.
  std::function<std::any()> GetEvent;
  std::function<void(const std::any&)> SetEvent;
};

// The published properties of an object, in declaration order.
class MERIVO_EXPORT TPropertyList {
 public:
  void AddString(const std::string& name, std::function<std::string()> get,
                 std::function<void(const std::string&)> set);
  void AddBoolean(const std::string& name, std::function<bool()> get,
                  std::function<void(bool)> set);
  void AddInteger(const std::string& name, std::function<int64_t()> get,
                  std::function<void(int64_t)> set, int64_t min = INT64_MIN,
                  int64_t max = INT64_MAX);
  // An integer property held in an int, from min to max.
  void AddInt(const std::string& name, std::function<int()> get, std::function<void(int)> set,
              int min = 0, int max = INT_MAX);
  void AddSet(const std::string& name, std::vector<std::string> elements,
              std::function<uint64_t()> get, std::function<void(uint64_t)> set);
  void AddObject(const std::string& name, std::function<TPersistent*()> get);

  // A reference to a component of class T (or derived), held in field.
  template <class T>
  void AddComponent(const std::string& name, T*& field) {
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::Component;
    info.GetComponent = [&field] { return static_cast<TComponent*>(field); };
    info.SetComponent = [&field, name](TComponent* value) {
      T* typed = value ? dynamic_cast<T*>(value) : nullptr;
      if (value && !typed) {
        throw Exception("Property " + name + " cannot refer to " + value->Name() + " (" +
                        value->ClassName() + ")");
      }
      field = typed;
    };
    FItems.push_back(std::move(info));
  }

  template <class Sig>
  void AddEvent(const std::string& name, TEvent<Sig>& event) {
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::Event;
    info.GetHandlerName = [&event] { return event.HandlerName(); };
    info.BindHandler = [&event](const std::string& handlerName) {
      event = handlerName.empty() ? TEvent<Sig>() : Handlers().Find<Sig>(handlerName);
    };
    info.GetEvent = [&event] { return std::any(event); };
    info.SetEvent = [&event](const std::any& value) { event = std::any_cast<TEvent<Sig>>(value); };
    FItems.push_back(std::move(info));
  }

  const std::vector<TPropInfo>& Items() const { return FItems; }
  // The property of that name (compared without regard to case), or null.
  const TPropInfo* Find(const std::string& name) const;

 private:
  std::vector<TPropInfo> FItems;
};

// The published properties of object.
MERIVO_EXPORT TPropertyList GetPropList(TPersistent& object);

}  // namespace merivo
