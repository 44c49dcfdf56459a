#include "merivo/host/AutoObject.h"

namespace merivo {

const OleVariant& TAutoArgs::Raw(size_t index) const {
  if (index >= FArgs.size()) Fail("argument " + std::to_string(index + 1) + " is missing");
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

OleVariant TAutoObject::Invoke(const std::string& member, TInvokeKind kind,
                               const std::vector<OleVariant>& args) {
  const auto& table = kind == TInvokeKind::PropertyPut ? FSetters : FGetters;
  const auto it = table.find(UpperCase(member));
  if (it == table.end()) {
    const bool other = (kind == TInvokeKind::PropertyPut ? FGetters : FSetters).count(UpperCase(member));
    throw EOleException(FObjectName + "." + member +
                        (other ? (kind == TInvokeKind::PropertyPut ? ": property is read-only"
                                                                   : ": property is write-only")
                               : ": unknown member"));
  }
  CheckUsable(member);
  const TEntry& entry = it->second;
  if (args.size() < entry.MinArgs || args.size() > entry.MaxArgs) {
    throw EOleException(FObjectName + "." + member + ": wrong number of arguments (" +
                        std::to_string(args.size()) + " given, " +
                        (entry.MinArgs == entry.MaxArgs
                             ? std::to_string(entry.MinArgs)
                             : std::to_string(entry.MinArgs) + " to " + std::to_string(entry.MaxArgs)) +
                        " expected)");
  }
  return entry.Fn(TAutoArgs(FObjectName, member, args));
}

}  // namespace merivo
