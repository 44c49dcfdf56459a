#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/host/OleVariant.h>

namespace merivo {

// The arguments of one automation call, read with checks that name the object,
// the member and the argument at fault.
class MERIVO_EXPORT TAutoArgs {
 public:
  TAutoArgs(const std::string& objectName, const TDispName& member, const TOleArgs& args)
      : FObjectName(objectName), FMember(member), FArgs(args) {}

  size_t Count() const { return FArgs.size(); }
  bool Has(size_t index) const { return index < FArgs.size() && !FArgs[index].IsEmpty(); }
  const OleVariant& Raw(size_t index) const;

  bool Bool(size_t index) const;
  int64_t Int(size_t index) const;
  double Float(size_t index) const;
  std::string Str(size_t index) const;
  DispatchPtr Obj(size_t index) const;

  bool BoolOr(size_t index, bool fallback) const { return Has(index) ? Bool(index) : fallback; }
  int64_t IntOr(size_t index, int64_t fallback) const { return Has(index) ? Int(index) : fallback; }
  std::string StrOr(size_t index, const std::string& fallback) const {
    return Has(index) ? Str(index) : fallback;
  }

  // EOleException "Object.Member: <what>"; for servers that reject a value.
  [[noreturn]] void Fail(const std::string& what) const;
  // EOleException for an enumeration value the server does not support.
  [[noreturn]] void Unsupported(size_t index) const;

 private:
  const std::string& FObjectName;
  const TDispName& FMember;
  const TOleArgs& FArgs;
};

class TAutoObject;

// The members of a class of automation objects, defined once and shared by all its
// objects (so that creating an object costs no member definitions). Handlers receive
// the object called.
class MERIVO_EXPORT TAutoClass {
 public:
  using TMember = std::function<OleVariant(TAutoObject&, const TAutoArgs&)>;

  explicit TAutoClass(std::string objectName) : FObjectName(std::move(objectName)) {}

  // As TAutoObject::DefineGet and DefinePut.
  TAutoClass& DefineGet(const std::string& name, size_t minArgs, size_t maxArgs, TMember fn);
  TAutoClass& DefinePut(const std::string& name, size_t indexArgs, TMember fn);

 private:
  friend class TAutoObject;
  struct THandler {
    size_t MinArgs = 0;
    size_t MaxArgs = 0;
    TMember Fn;
  };
  // What a get (or method call) and a put of a member do.
  struct TEntry {
    THandler Get;
    THandler Put;
  };
  TEntry& EntryFor(const std::string& name);
  // The member called by that name (letter case aside), or null.
  const TEntry* Find(const TDispName& member) const;

  std::string FObjectName;
  std::vector<TEntry> FEntries;
  // The index in FEntries of each member by the number of its name, -1 for none.
  std::vector<int16_t> FIndex;
};

// Base of in-process automation objects: members are defined by name with the
// number of arguments they take. A method and a property get are the same call
// (automation clients pass both flags); a property put is separate.
class MERIVO_EXPORT TAutoObject : public IDispatch {
 public:
  using TMember = std::function<OleVariant(const TAutoArgs&)>;

  OleVariant Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) final;
  const std::string& ObjectName() const { return FClass->FObjectName; }

 protected:
  // An object that defines its own members (DefineGet, DefinePut).
  explicit TAutoObject(std::string objectName)
      : FOwnClass(std::make_unique<TAutoClass>(std::move(objectName))), FClass(FOwnClass.get()) {}
  // An object whose members are those of a shared class table (which must outlive it).
  explicit TAutoObject(const TAutoClass& memberClass) : FClass(&memberClass) {}

  // A method or readable property taking between minArgs and maxArgs arguments. An object
  // on a shared class takes a copy of the class's members first, to add to.
  void DefineGet(const std::string& name, size_t minArgs, size_t maxArgs, TMember fn);
  // A writable property; the handler receives the value as the last argument.
  void DefinePut(const std::string& name, size_t indexArgs, TMember fn);

  // Called before every member; raises EOleException when the object can no longer be used
  // (a closed document, an application that has quit).
  virtual void CheckUsable(const TDispName& member) const;

 private:
  // The class of this object alone, made from the shared one when there is one.
  TAutoClass& OwnClass();

  std::unique_ptr<TAutoClass> FOwnClass;
  const TAutoClass* FClass;
};

}  // namespace merivo
