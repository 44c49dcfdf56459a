#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/framework/SysUtils.h>
#include <merivo/host/DispName.h>

namespace merivo {

class IDispatch;
using DispatchPtr = std::shared_ptr<IDispatch>;

// A failure reported by an automation object: unknown member, wrong arguments,
// or an error of the server itself. The message names the member.
class MERIVO_EXPORT EOleException : public Exception {
 public:
  using Exception::Exception;
};

// A variant that cannot be read as the type asked for.
class MERIVO_EXPORT EVariantTypeCastError : public Exception {
 public:
  using Exception::Exception;
};

enum class TInvokeKind { Method, PropertyGet, PropertyPut };

class OleVariant;

// The arguments of a call as the caller holds them, a braced list at the call site or a
// vector, passed on without being copied. A view: it lives no longer than the call.
class MERIVO_EXPORT TOleArgs {
 public:
  TOleArgs() = default;
  TOleArgs(std::initializer_list<OleVariant> args);
  TOleArgs(const std::vector<OleVariant>& args);
  TOleArgs(const OleVariant* data, size_t size) : FData(data), FSize(size) {}

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  const OleVariant& operator[](size_t index) const;
  const OleVariant& back() const { return (*this)[FSize - 1]; }
  const OleVariant* begin() const { return FData; }
  const OleVariant* end() const;

 private:
  const OleVariant* FData = nullptr;
  size_t FSize = 0;
};

// The value passed to and returned by automation calls: empty, Boolean, integer,
// double, string, or an automation object (shared ownership).
class MERIVO_EXPORT OleVariant {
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
  OleVariant Get(const TDispName& member, TOleArgs args = {}) const;
  void Put(const TDispName& member, const OleVariant& value) const;
  OleVariant Call(const TDispName& member, TOleArgs args = {}) const;

 private:
  IDispatch& Target(const TDispName& member) const;

  std::variant<std::monostate, bool, int64_t, double, std::string, DispatchPtr> FValue;
  bool FByRef = false;
};

// The array of a braced list lives to the end of the full expression that holds the call,
// which is as long as the view is used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
inline TOleArgs::TOleArgs(std::initializer_list<OleVariant> args)
    : FData(args.begin()), FSize(args.size()) {}
#pragma GCC diagnostic pop
inline TOleArgs::TOleArgs(const std::vector<OleVariant>& args)
    : FData(args.data()), FSize(args.size()) {}
inline const OleVariant& TOleArgs::operator[](size_t index) const {
  return FData[index];
}
inline const OleVariant* TOleArgs::end() const {
  return FData + FSize;
}

// An automation object: answers members by name (matched without regard to letter
// case). A property put receives the new value as its last argument.
class MERIVO_EXPORT IDispatch {
 public:
  virtual ~IDispatch() = default;
  virtual OleVariant Invoke(const TDispName& member, TInvokeKind kind, TOleArgs args) = 0;
};

}  // namespace merivo
