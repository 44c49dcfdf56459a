#include "merivo/host/AutoObject.h"

namespace merivo {

const OleVariant& TAutoArgs::Raw(size_t index) const {
  if (index >= FArgs.size())
    Fail("argument " + std::to_string(index + 1) + " is missing");
  return FArgs[index];
}

bool TAutoArgs::Bool(size_t index) const {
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
  throw EOleException(FObjectName + "." + FMember + ": " + what);
}

void TAutoArgs::Unsupported(size_t index) const {
  Fail("value " + Raw(index).AsString() + " of argument " + std::to_string(index + 1) +
       " is not supported");
}

void TAutoObject::DefineGet(const std::string& name, size_t minArgs, size_t maxArgs, TMember fn) {
  FOwnClass->DefineGet(
      name, minArgs, maxArgs,
      [fn = std::move(fn)](TAutoObject&, const TAutoArgs& args) { return fn(args); });
}

void TAutoObject::DefinePut(const std::string& name, size_t indexArgs, TMember fn) {
  FOwnClass->DefinePut(name, indexArgs, [fn = std::move(fn)](TAutoObject&, const TAutoArgs& args) {
    return fn(args);
  });
}

void TAutoObject::CheckUsable(const std::string&) const {}

namespace {

// A hash of a name with its ASCII letters in upper case.
uint64_t FoldedHash(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The number a member name is looked up by: a hash of the name in upper case. Member
// names are nearly always ASCII, which is folded without the general routine's decoding.
uint64_t MemberKey(const std::string& member) {
  for (const char c : member) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return FoldedHash(UpperCase(member));
  }
  return FoldedHash(member);
}

}  // namespace

TAutoClass::TEntry& TAutoClass::EntryFor(const std::string& name) {
  const std::string upper = UpperCase(name);
  for (TEntry& entry : FEntries) {
    if (entry.Name == upper)
      return entry;
  }
  return FEntries.emplace_back(TEntry{upper, MemberKey(upper), {}, {}});
}

TAutoClass& TAutoClass::DefineGet(const std::string& name, size_t minArgs, size_t maxArgs,
                                  TMember fn) {
  EntryFor(name).Get = THandler{minArgs, maxArgs, std::move(fn)};
  return *this;
}

TAutoClass& TAutoClass::DefinePut(const std::string& name, size_t indexArgs, TMember fn) {
  EntryFor(name).Put = THandler{indexArgs + 1, indexArgs + 1, std::move(fn)};
  return *this;
}

namespace {

// Whether a member name called matches a defined name (in upper case). Member names are
// nearly always ASCII, which is folded here without the general routine's decoding.
bool SameMember(const std::string& upperName, const std::string& member) {
  for (size_t i = 0; i < member.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(member[i]);
    if (c >= 0x80)
      return UpperCase(member) == upperName;
    const char folded = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : member[i];
    if (folded != upperName[i])
      return false;
  }
  return true;
}

}  // namespace

const TAutoClass::TEntry* TAutoClass::Find(const std::string& member) const {
  const uint64_t key = MemberKey(member);
  for (const TEntry& entry : FEntries) {
    if (entry.Key == key && entry.Name.size() == member.size() && SameMember(entry.Name, member))
      return &entry;
  }
  return nullptr;
}

OleVariant TAutoObject::Invoke(const std::string& member, TInvokeKind kind,
                               const std::vector<OleVariant>& args) {
  const bool put = kind == TInvokeKind::PropertyPut;
  const TAutoClass::TEntry* entry = FClass->Find(member);
  const TAutoClass::THandler* handler = nullptr;
  if (entry)
    handler = put ? &entry->Put : &entry->Get;
  if (!handler || !handler->Fn) {
    const bool other = entry && (put ? entry->Get.Fn : entry->Put.Fn);
    throw EOleException(ObjectName() + "." + member +
                        (other ? (put ? ": property is read-only" : ": property is write-only")
                               : ": unknown member"));
  }
  CheckUsable(member);
  const size_t minArgs = handler->MinArgs;
  const size_t maxArgs = handler->MaxArgs;
  if (args.size() < minArgs || args.size() > maxArgs) {
    throw EOleException(ObjectName() + "." + member + ": wrong number of arguments (" +
                        std::to_string(args.size()) + " given, " +
                        (minArgs == maxArgs
                             ? std::to_string(minArgs)
                             : std::to_string(minArgs) + " to " + std::to_string(maxArgs)) +
                        " expected)");
  }
  return handler->Fn(*this, TAutoArgs(ObjectName(), member, args));
}

}  // namespace merivo
