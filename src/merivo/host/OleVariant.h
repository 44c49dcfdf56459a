#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/SysUtils.h"

namespace merivo {

class IDispatch;
using DispatchPtr = std::shared_ptr<IDispatch>;

// A failure reported by an automation object: unknown member, wrong arguments,
// or an error of the server itself. The message names the member.
class EOleException : public Exception {
 public:
  using Exception::Exception;
};

// A variant that cannot be read as the type asked for.
class EVariantTypeCastError : public Exception {
 public:
  using Exception::Exception;
};

enum class TInvokeKind { Method, PropertyGet, PropertyPut };

// The value passed to and returned by automation calls: empty, Boolean, integer,
// double, string, or an automation object (shared ownership).
class OleVariant {
 public:
  enum class TVarType { Empty, Boolean, Integer, Double, String, Dispatch };

  OleVariant() = default;
  OleVariant(bool value) : FValue(value) {}
  OleVariant(int value) : FValue(static_cast<int64_t>(value)) {}
  OleVariant(unsigned value) : FValue(static_cast<int64_t>(value)) {}
  OleVariant(int64_t value) : FValue(value) {}
  OleVariant(double value) : FValue(value) {}
  OleVariant(const char* value) : FValue(std::string(value)) {}
  OleVariant(std::string value) : FValue(std::move(value)) {}
  OleVariant(DispatchPtr value) : FValue(std::move(value)) {}

  // The same value marked as passed by reference; an in-process server may ignore the mark.
  static OleVariant ByRef(OleVariant value);

  TVarType VarType() const { return static_cast<TVarType>(FValue.index()); }
  bool IsEmpty() const { return VarType() == TVarType::Empty; }
  bool IsByRef() const { return FByRef; }
  const char* TypeName() const;

  // Conversions as automation does them; EVariantTypeCastError when impossible.
  bool AsBoolean() const;
  int64_t AsInteger() const;
  double AsDouble() const;
  std::string AsString() const;
  DispatchPtr AsDispatch() const;

  // Late-bound calls on the automation object held; EOleException when none is held.
  OleVariant Get(const std::string& member, const std::vector<OleVariant>& args = {}) const;
  void Put(const std::string& member, const OleVariant& value) const;
  OleVariant Call(const std::string& member, const std::vector<OleVariant>& args = {}) const;

 private:
  IDispatch& Target(const std::string& member) const;

  std::variant<std::monostate, bool, int64_t, double, std::string, DispatchPtr> FValue;
  bool FByRef = false;
};

// An automation object: answers members by name (matched without regard to letter
// case). A property put receives the new value as its last argument.
class IDispatch {
 public:
  virtual ~IDispatch() = default;
  virtual OleVariant Invoke(const std::string& member, TInvokeKind kind,
                            const std::vector<OleVariant>& args) = 0;
};

}  // namespace merivo
