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
  FGetters[UpperCase(name)] = TEntry{minArgs, maxArgs, std::move(fn)};
}

void TAutoObject::DefinePut(const std::string& name, size_t indexArgs, TMember fn) {
  FSetters[UpperCase(name)] = TEntry{indexArgs + 1, indexArgs + 1, std::move(fn)};
}

void TAutoObject::CheckUsable(const std::string&) const {}

TAutoClass& TAutoClass::DefineGet(const std::string& name, size_t minArgs, size_t maxArgs,
                                  TMember fn) {
  FGetters[UpperCase(name)] = TEntry{minArgs, maxArgs, std::move(fn)};
  return *this;
}

TAutoClass& TAutoClass::DefinePut(const std::string& name, size_t indexArgs, TMember fn) {
  FSetters[UpperCase(name)] = TEntry{indexArgs + 1, indexArgs + 1, std::move(fn)};
  return *this;
}

namespace {

// The lookup key of a member name: its upper case. Member names are nearly always
// ASCII, which is folded here without the general routine's decoding.
std::string MemberKey(const std::string& member) {
  for (unsigned char c : member) {
    if (c >= 0x80)
      return UpperCase(member);
  }
  std::string key = member;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

template <class TTable>
const typename TTable::mapped_type* FindEntry(const TTable& table, const std::string& key) {
  const auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

OleVariant TAutoObject::Invoke(const std::string& member, TInvokeKind kind,
                               const std::vector<OleVariant>& args) {
  const bool put = kind == TInvokeKind::PropertyPut;
  const std::string key = MemberKey(member);
  size_t minArgs = 0;
  size_t maxArgs = 0;
  bool found = false;
  bool other = false;
  const TAutoClass::TEntry* classEntry = nullptr;
  const TEntry* ownEntry = nullptr;
  if (FClass) {
    classEntry = FindEntry(put ? FClass->FSetters : FClass->FGetters, key);
    found = classEntry != nullptr;
    if (found) {
      minArgs = classEntry->MinArgs;
      maxArgs = classEntry->MaxArgs;
    } else {
      other = FindEntry(put ? FClass->FGetters : FClass->FSetters, key) != nullptr;
    }
  } else {
    ownEntry = FindEntry(put ? FSetters : FGetters, key);
    found = ownEntry != nullptr;
    if (found) {
      minArgs = ownEntry->MinArgs;
      maxArgs = ownEntry->MaxArgs;
    } else {
      other = FindEntry(put ? FGetters : FSetters, key) != nullptr;
    }
  }
  if (!found) {
    throw EOleException(FObjectName + "." + member +
                        (other ? (put ? ": property is read-only" : ": property is write-only")
                               : ": unknown member"));
  }
  CheckUsable(member);
  if (args.size() < minArgs || args.size() > maxArgs) {
    throw EOleException(FObjectName + "." + member + ": wrong number of arguments (" +
                        std::to_string(args.size()) + " given, " +
                        (minArgs == maxArgs
                             ? std::to_string(minArgs)
                             : std::to_string(minArgs) + " to " + std::to_string(maxArgs)) +
                        " expected)");
  }
  const TAutoArgs autoArgs(FObjectName, member, args);
  return classEntry ? classEntry->Fn(*this, autoArgs) : ownEntry->Fn(autoArgs);
}

}  // namespace merivo
