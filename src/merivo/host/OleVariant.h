#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "framework/SysUtils.h"
#include "merivo/host/DispName.h"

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

class TOleArgs;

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
  OleVariant Get(const TDispName& member) const;
  OleVariant Get(const TDispName& member, const TOleArgs& args) const;
  void Put(const TDispName& member, OleVariant value) const;
  OleVariant Call(const TDispName& member) const;
  OleVariant Call(const TDispName& member, const TOleArgs& args) const;

 private:
  IDispatch& Target(const TDispName& member) const;

  std::variant<std::monostate, bool, int64_t, double, std::string, DispatchPtr> FValue;
  bool FByRef = false;
};

class TOleArg;

// The arguments of a call, a braced list at the call site or a vector, held by the call:
// the values of a braced list are moved in, the first few kept in place, so that a call
// costs no allocation for them and a list kept in a variable (`TOleArgs a = {1, 2};`)
// stays valid.
class TOleArgs {
 public:
  TOleArgs() = default;
  TOleArgs(std::initializer_list<TOleArg> args);
  TOleArgs(std::vector<OleVariant> args);
  TOleArgs(const TOleArgs&) = delete;
  TOleArgs& operator=(const TOleArgs&) = delete;

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  const OleVariant& operator[](size_t index) const;
  const OleVariant& back() const { return (*this)[FSize - 1]; }
  const OleVariant* begin() const;
  const OleVariant* end() const;

  // Adds a value after the others.
  void Append(OleVariant value);

 private:
  static constexpr size_t kInPlace = 4;
  size_t FSize = 0;
  std::array<OleVariant, kInPlace> FInPlace;
  std::vector<OleVariant> FMore;  // all of them, when there are more than kInPlace
};

// An argument of a braced list, converted in place, so that TOleArgs can move it out of the
// list (whose elements are otherwise constant).
class TOleArg {
 public:
  template <class T>
  requires std::is_constructible_v<OleVariant, T&&> TOleArg(T&& value)
      : FValue(std::forward<T>(value)) {}

 private:
  friend class TOleArgs;
  mutable OleVariant FValue;
};

inline TOleArgs::TOleArgs(std::initializer_list<TOleArg> args) {
  if (args.size() > kInPlace)
    FMore.reserve(args.size());
  for (const TOleArg& arg : args)
    Append(std::move(arg.FValue));
}
inline TOleArgs::TOleArgs(std::vector<OleVariant> args) {
  if (args.size() > kInPlace) {
    FSize = args.size();
    FMore = std::move(args);
    return;
  }
  for (OleVariant& arg : args)
    Append(std::move(arg));
}
inline void TOleArgs::Append(OleVariant value) {
  if (FSize < kInPlace) {
    FInPlace[FSize++] = std::move(value);
    return;
  }
  if (FSize == kInPlace)
    FMore.assign(std::make_move_iterator(FInPlace.begin()),
                 std::make_move_iterator(FInPlace.end()));
  FMore.push_back(std::move(value));
  ++FSize;
}
inline const OleVariant* TOleArgs::begin() const {
  return FSize > kInPlace ? FMore.data() : FInPlace.data();
}
inline const OleVariant* TOleArgs::end() const {
  return begin() + FSize;
}
inline const OleVariant& TOleArgs::operator[](size_t index) const {
  return begin()[index];
}

// An automation object: answers members by name (matched without regard to letter
// case). A property put receives the new value as its last argument.
class IDispatch {
 public:
  virtual ~IDispatch() = default;
  virtual OleVariant Invoke(const TDispName& member, TInvokeKind kind, const TOleArgs& args) = 0;
};

}  // namespace merivo
