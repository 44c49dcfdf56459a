#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/SysUtils.h"

namespace merivo {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

enum class HKEY : uint32_t { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };
using enum HKEY;

// One key of the in-memory hive: string and integer values and subkeys.
struct TRegistryKey {
  std::map<std::string, std::string> Strings;
  std::map<std::string, int64_t> Integers;
  std::map<std::string, std::unique_ptr<TRegistryKey>> SubKeys;
};

// Access to the in-memory registry, empty by default. Key paths use "\" between
// levels; a path starting with "\" is taken from the root, otherwise from the open key.
// Key and value names are compared without regard to case.
class TRegistry {
 public:
  TRegistry();
  ~TRegistry();

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY root);
  bool OpenKey(const std::string& key, bool canCreate);
  bool KeyExists(const std::string& key) const;
  // Deletes the key with all its subkeys; false when there was none.
  bool DeleteKey(const std::string& key);
  void CloseKey();

  bool ValueExists(const std::string& name) const;
  // The string value; empty when it does not exist; ERegistryException when the value
  // is of another type or no key is open.
  std::string ReadString(const std::string& name) const;
  void WriteString(const std::string& name, const std::string& value);
  int64_t ReadInteger(const std::string& name) const;
  void WriteInteger(const std::string& name, int64_t value);

 private:
  TRegistryKey* Resolve(const std::string& key, bool canCreate) const;
  HKEY FRootKey = HKEY_CURRENT_USER;
  TRegistryKey* FCurrentKey = nullptr;
};

// The root keys of this process's hive (tests fill and clear it).
TRegistryKey& RegistryRoot(HKEY root);
void ClearRegistry();

}  // namespace merivo
