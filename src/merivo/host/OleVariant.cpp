/*
 * Converts a variant's value to a requested type and forwards member access to the automation
 * object it may hold. Each As method returns from the cases it can convert, while the rest end in
 * CastError, which throws EVariantTypeCastError. Get, Put and Call go through Target, which gives
 * the object or throws EOleException, and they differ in the TInvokeKind and arguments they hand
 * to Invoke.
 */
#include <merivo/host/OleVariant.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace merivo {

namespace {

[[noreturn]] void CastError(const OleVariant& v, const char* target) {
  throw EVariantTypeCastError(std::string("Could not convert variant of type (") + v.TypeName() +
                              ") into type (" + target + ")");
}

// Rounds half to even, as automation does; false when the value does not fit.
bool RoundToInteger(double value, int64_t& out) {
  // The limit lies a little below 2^63, about 9.223e18, so the cast cannot overflow; NaN and
  // infinities are refused too. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
    return false;
  out = static_cast<int64_t>(std::nearbyint(value));
  return true;
}

}  // namespace

OleVariant OleVariant::ByRef(OleVariant value) {
  value.FByRef = true;
  return value;
}

const char* OleVariant::TypeName() const {
  switch (VarType()) {
    case TVarType::Empty:
      return "Empty";
    case TVarType::Boolean:
      return "Boolean";
    case TVarType::Integer:
      return "Integer";
    case TVarType::Double:
      return "Double";
    case TVarType::String:
      return "String";
    case TVarType::Dispatch:
      return "Dispatch";
  }
  return "Unknown";
}

bool OleVariant::AsBoolean() const {
  switch (VarType()) {
    case TVarType::Empty:
      return false;
    case TVarType::Boolean:
      return std::get<bool>(FValue);
    case TVarType::Integer:
      return std::get<int64_t>(FValue) != 0;
    case TVarType::Double:
      return std::get<double>(FValue) != 0.0;
    case TVarType::String: {
      // The words are tried first, after trimming; other text converts if it parses as a number,
      // with nonzero as true. TField::AsBoolean, by contrast, refuses numeric text.
      const std::string& s = std::get<std::string>(FValue);
      if (SameText(Trim(s), "True"))
        return true;
      if (SameText(Trim(s), "False"))
        return false;
      double d = 0;
      if (TryParseNumber(s, d))
        return d != 0.0;
      break;
    }
    case TVarType::Dispatch:
      break;
  }
  CastError(*this, "Boolean");
}

int64_t OleVariant::AsInteger() const {
  switch (VarType()) {
    case TVarType::Empty:
      return 0;
    case TVarType::Boolean:
      // True converts to -1, not 1, as is the convention in automation; AsDouble does the same.
      return std::get<bool>(FValue) ? -1 : 0;
    case TVarType::Integer:
      return std::get<int64_t>(FValue);
    case TVarType::Double: {
      int64_t i = 0;
      if (RoundToInteger(std::get<double>(FValue), i))
        return i;
      break;
    }
    case TVarType::String: {
      int64_t i = 0;
      double d = 0;
      // Parsing as an integer first keeps large values exact: 9007199254740993 would become
      // 9007199254740992 as a double. Text that parses only as a double is then rounded, so "2.5"
      // gives 2.
      if (TryParseNumber(std::get<std::string>(FValue), i))
        return i;
      if (TryParseNumber(std::get<std::string>(FValue), d) && RoundToInteger(d, i))
        return i;
      break;
    }
    case TVarType::Dispatch:
      break;
  }
  CastError(*this, "Integer");
}

double OleVariant::AsDouble() const {
  switch (VarType()) {
    case TVarType::Empty:
      return 0.0;
    case TVarType::Boolean:
      return std::get<bool>(FValue) ? -1.0 : 0.0;
    case TVarType::Integer:
      return static_cast<double>(std::get<int64_t>(FValue));
    case TVarType::Double:
      return std::get<double>(FValue);
    case TVarType::String: {
      double d = 0;
      if (TryParseNumber(std::get<std::string>(FValue), d))
        return d;
      break;
    }
    case TVarType::Dispatch:
      break;
  }
  CastError(*this, "Double");
}

std::string OleVariant::AsString() const {
  switch (VarType()) {
    case TVarType::Empty:
      return "";
    case TVarType::Boolean:
      return std::get<bool>(FValue) ? "True" : "False";
    case TVarType::Integer:
      return std::to_string(std::get<int64_t>(FValue));
    case TVarType::Double: {
      char buf[32];
      // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads 0.3. The longest number,
      // with sign, point and exponent, takes 22 characters, which fits in buf.
      std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(FValue));
      return buf;
    }
    case TVarType::String:
      return std::get<std::string>(FValue);
    case TVarType::Dispatch:
      break;
  }
  CastError(*this, "String");
}

DispatchPtr OleVariant::AsDispatch() const {
  // A Dispatch variant whose pointer is null fails like the other types, so the caller does not
  // receive a null pointer.
  if (VarType() == TVarType::Dispatch && std::get<DispatchPtr>(FValue)) {
    return std::get<DispatchPtr>(FValue);
  }
  CastError(*this, "Dispatch");
}

// Makes the same check as AsDispatch but names the member in the error. The reference is to the
// object FValue points to and is good only while that object is kept alive.
IDispatch& OleVariant::Target(const TDispName& member) const {
  if (VarType() != TVarType::Dispatch || !std::get<DispatchPtr>(FValue)) {
    throw EOleException("Cannot call " + member.Str() + " on a variant of type (" + TypeName() +
                        "): not an automation object");
  }
  return *std::get<DispatchPtr>(FValue);
}

namespace {

const TOleArgs& NoArgs() {
  static const TOleArgs none;
  return none;
}

}  // namespace

OleVariant OleVariant::Get(const TDispName& member) const {
  return Target(member).Invoke(member, TInvokeKind::PropertyGet, NoArgs());
}

OleVariant OleVariant::Get(const TDispName& member, const TOleArgs& args) const {
  return Target(member).Invoke(member, TInvokeKind::PropertyGet, args);
}

void OleVariant::Put(const TDispName& member, const OleVariant& value) const {
  // The value travels as the single argument, and whatever Invoke returns is dropped.
  Target(member).Invoke(member, TInvokeKind::PropertyPut, TOleArgs(TOleArgs::TBorrowed(), value));
}

OleVariant OleVariant::Call(const TDispName& member) const {
  return Target(member).Invoke(member, TInvokeKind::Method, NoArgs());
}

OleVariant OleVariant::Call(const TDispName& member, const TOleArgs& args) const {
  return Target(member).Invoke(member, TInvokeKind::Method, args);
}

}  // namespace merivo
