#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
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

class TOleArgs;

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
  OleVariant Get(const TDispName& member) const;
  OleVariant Get(const TDispName& member, const TOleArgs& args) const;
  void Put(const TDispName& member, const OleVariant& value) const;
  OleVariant Call(const TDispName& member) const;
  OleVariant Call(const TDispName& member, const TOleArgs& args) const;

 private:
  IDispatch& Target(const TDispName& member) const;

  std::variant<std::monostate, bool, int64_t, double, std::string, DispatchPtr> FValue;
  bool FByRef = false;
};

// The arguments of a call, a braced list at the call site or a vector, held by the call:
// the values of a braced list are made in place (up to 16 without an allocation), so
// that a call costs no copy of them and a list kept in a variable (`TOleArgs a = {1, 2};`)
// stays valid.
class MERIVO_EXPORT TOleArgs {
 public:
  TOleArgs() noexcept {}
  template <class... TArgs>
  requires(sizeof...(TArgs) > 0 && (std::is_constructible_v<OleVariant, TArgs&&> && ...))
      TOleArgs(TArgs&&... args);
  TOleArgs(std::vector<OleVariant> args)
      : FData(args.data()), FSize(args.size()), FMore(std::move(args)) {}
  TOleArgs(const TOleArgs&) = delete;
  TOleArgs& operator=(const TOleArgs&) = delete;
  ~TOleArgs() { DestroyInPlace(); }

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  const OleVariant& operator[](size_t index) const { return FData[index]; }
  const OleVariant& back() const { return FData[FSize - 1]; }
  const OleVariant* begin() const { return FData; }
  const OleVariant* end() const { return FData + FSize; }

 private:
  friend class OleVariant;
  // As many as the longest calls take (Find.Execute and SaveAs take 11).
  static constexpr size_t kInPlace = 16;

  // The one value of a property put, held by the caller for the call.
  struct TBorrowed {};
  TOleArgs(TBorrowed, const OleVariant& value) : FData(&value), FSize(1) {}

  OleVariant* InPlace() { return std::launder(reinterpret_cast<OleVariant*>(FInPlace)); }
  void DestroyInPlace() noexcept {
    if (FData == InPlace()) {
      for (size_t i = 0; i < FSize; ++i)
        InPlace()[i].~OleVariant();
    }
  }

  const OleVariant* FData = nullptr;
  size_t FSize = 0;
  alignas(OleVariant) unsigned char FInPlace[kInPlace * sizeof(OleVariant)];
  std::vector<OleVariant> FMore;  // the values, when there are more than kInPlace
};

template <class... TArgs>
requires(sizeof...(TArgs) > 0 && (std::is_constructible_v<OleVariant, TArgs&&> &&
                                  ...)) TOleArgs::TOleArgs(TArgs&&... args) {
  if constexpr (sizeof...(TArgs) <= kInPlace) {
    OleVariant* at = reinterpret_cast<OleVariant*>(FInPlace);
    try {
      ((new (at + FSize) OleVariant(std::forward<TArgs>(args)), ++FSize), ...);
    } catch (...) {
      FData = InPlace();
      DestroyInPlace();
      throw;
    }
    FData = InPlace();
  } else {
    FMore.reserve(sizeof...(TArgs));
    (FMore.emplace_back(std::forward<TArgs>(args)), ...);
    FData = FMore.data();
    FSize = FMore.size();
  }
}

// An automation object: answers members by name (matched without regard to letter
// case). A property put receives the new value as its last argument.
class MERIVO_EXPORT IDispatch {
 public:
  virtual ~IDispatch() = default;
  virtual OleVariant Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) = 0;
};

}  // namespace merivo
