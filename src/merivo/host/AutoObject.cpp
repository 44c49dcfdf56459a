/*
 * Answers automation calls by member name on in-process objects. Invoke looks the member up in the
 * object's TAutoClass, checks that the object is usable and that the argument count fits, then
 * runs the handler with a TAutoArgs, whose getters convert the arguments and name the one at
 * fault. A table may be shared by many objects, so DefineGet and DefinePut on an object write to a
 * table of its own, copied from the shared one when first needed.
 */
#include <merivo/host/AutoObject.h>

namespace merivo {

const OleVariant& TAutoArgs::Raw(size_t index) const {
  // Indexes count from 0 but messages from 1: index 0 of a call without arguments fails with
  // "argument 1 is missing".
  if (index >= FArgs.size())
    Fail("argument " + std::to_string(index + 1) + " is missing");
  return FArgs[index];
}

bool TAutoArgs::Bool(size_t index) const {
  // A failed conversion is raised again with the argument's place in the call. Fail does not
  // return, so no value is needed after the catch. The getters below work the same way.
  try {
    return Raw(index).AsBoolean();
  } catch (const EVariantTypeCastError& e) {
    Fail("argument " + std::to_string(index + 1) + ": " + e.what());
  }
}

int64_t TAutoArgs::Int(size_t index) const {
  try {
    return Raw(index).AsInteger();
  } catch (const EVariantTypeCastError& e) {
    Fail("argument " + std::to_string(index + 1) + ": " + e.what());
  }
}

double TAutoArgs::Float(size_t index) const {
  try {
    return Raw(index).AsDouble();
  } catch (const EVariantTypeCastError& e) {
    Fail("argument " + std::to_string(index + 1) + ": " + e.what());
  }
}

std::string TAutoArgs::Str(size_t index) const {
  try {
    return Raw(index).AsString();
  } catch (const EVariantTypeCastError& e) {
    Fail("argument " + std::to_string(index + 1) + ": " + e.what());
  }
}

DispatchPtr TAutoArgs::Obj(size_t index) const {
  try {
    return Raw(index).AsDispatch();
  } catch (const EVariantTypeCastError& e) {
    Fail("argument " + std::to_string(index + 1) + ": " + e.what());
  }
}

void TAutoArgs::Fail(const std::string& what) const {
  throw EOleException(FObjectName + "." + FMember.Str() + ": " + what);
}

void TAutoArgs::Unsupported(size_t index) const {
  Fail("value " + Raw(index).AsString() + " of argument " + std::to_string(index + 1) +
       " is not supported");
}

TAutoClass& TAutoObject::OwnClass() {
  if (!FOwnClass) {
    // The copy leaves the shared table unchanged for other objects. FClass has to point to it too,
    // because Invoke looks members up through FClass and would miss the new ones.
    FOwnClass = std::make_unique<TAutoClass>(*FClass);
    FClass = FOwnClass.get();
  }
  return *FOwnClass;
}

void TAutoObject::DefineGet(const std::string& name, size_t minArgs, size_t maxArgs, TMember fn) {
  // Handlers in a table are passed the object called. One defined on a single object takes only
  // the arguments, so the wrapper drops the object.
  OwnClass().DefineGet(
      name, minArgs, maxArgs,
      [fn = std::move(fn)](TAutoObject&, const TAutoArgs& args) { return fn(args); });
}

void TAutoObject::DefinePut(const std::string& name, size_t indexArgs, TMember fn) {
  OwnClass().DefinePut(name, indexArgs, [fn = std::move(fn)](TAutoObject&, const TAutoArgs& args) {
    return fn(args);
  });
}

void TAutoObject::CheckUsable(const TDispName&) const {}

TAutoClass::TEntry& TAutoClass::EntryFor(const std::string& name) {
  const uint32_t id = TDispName(name).Id();
  // FIndex is addressed by the number of the name, with -1 in the gaps. Only defined members take
  // a place in FEntries, and the get and put of one name share it.
  if (id >= FIndex.size())
    FIndex.resize(id + 1, -1);
  if (FIndex[id] < 0) {
    FIndex[id] = static_cast<int16_t>(FEntries.size());
    FEntries.emplace_back();
  }
  // The reference holds only until the next new member, as FEntries may move when it grows.
  return FEntries[FIndex[id]];
}

TAutoClass& TAutoClass::DefineGet(const std::string& name, size_t minArgs, size_t maxArgs,
                                  TMember fn) {
  EntryFor(name).Get = THandler{minArgs, maxArgs, std::move(fn)};
  return *this;
}

TAutoClass& TAutoClass::DefinePut(const std::string& name, size_t indexArgs, TMember fn) {
  // The value follows the indexes and counts as an argument: a property with one index takes
  // exactly two.
  EntryFor(name).Put = THandler{indexArgs + 1, indexArgs + 1, std::move(fn)};
  return *this;
}

const TAutoClass::TEntry* TAutoClass::Find(const TDispName& member) const {
  const uint32_t id = member.Id();
  return id < FIndex.size() && FIndex[id] >= 0 ? &FEntries[FIndex[id]] : nullptr;
}

OleVariant TAutoObject::Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) {
  const bool put = kind == TInvokeKind::PropertyPut;
  const TAutoClass::TEntry* entry = FClass->Find(member);
  const TAutoClass::THandler* handler = nullptr;
  if (entry)
    handler = put ? &entry->Put : &entry->Get;
  // An entry may hold only one of its two handlers, so finding the name is not enough. A put on a
  // member that has just a get is reported as read-only.
  if (!handler || !handler->Fn) {
    const bool other = entry && (put ? entry->Get.Fn : entry->Put.Fn);
    throw EOleException(ObjectName() + "." + member.Str() +
                        (other ? (put ? ": property is read-only" : ": property is write-only")
                               : ": unknown member"));
  }
  // This comes before the arguments are counted, so an object no longer usable reports that and
  // not a wrong count.
  CheckUsable(member);
  const size_t minArgs = handler->MinArgs;
  const size_t maxArgs = handler->MaxArgs;
  if (args.size() < minArgs || args.size() > maxArgs) {
    throw EOleException(ObjectName() + "." + member.Str() + ": wrong number of arguments (" +
                        std::to_string(args.size()) + " given, " +
                        (minArgs == maxArgs
                             ? std::to_string(minArgs)
                             : std::to_string(minArgs) + " to " + std::to_string(maxArgs)) +
                        " expected)");
  }
  // TAutoArgs refers to the name, member and arguments of this call without copying them, so a
  // handler must not keep it after returning.
  return handler->Fn(*this, TAutoArgs(ObjectName(), member, args));
}

}  // namespace merivo
