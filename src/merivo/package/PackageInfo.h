#pragma once

// What a package library exports, found by name once the library is loaded: every
// package its record, a design-time package also the entry point that registers its
// components.

namespace merivo {

extern "C" {

struct TPackageInfo {
  const char* Name;
  // Nonzero when the package is for design environments only.
  int DesignTimeOnly;
  // File names of the libraries the package requires, ending with a null entry.
  const char* const* Requires;
};

using TPackageRegisterProc = void (*)();

}  // extern "C"

inline constexpr const char* PackageInfoSymbol = "MerivoPackageInfo";
inline constexpr const char* PackageRegisterSymbol = "MerivoPackageRegister";

}  // namespace merivo
