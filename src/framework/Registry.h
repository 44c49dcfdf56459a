#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <merivo/framework/Export.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

class MERIVO_EXPORT ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

enum class HKEY : uint32_t { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };
using enum HKEY;

// Orders key and value names without regard to case.
struct MERIVO_EXPORT TRegistryNameLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return UpperCase(a) < UpperCase(b);
  }
};

// One key of the in-memory hive: string and integer values and subkeys.
struct MERIVO_EXPORT TRegistryKey {
  std::map<std::string, std::string, TRegistryNameLess> Strings;
  std::map<std::string, int64_t, TRegistryNameLess> Integers;
  std::map<std::string, std::unique_ptr<TRegistryKey>, TRegistryNameLess> SubKeys;
};

// Access to the in-memory registry, empty by default. Key paths use "\" between
// levels; a path starting with "\" is taken from the root, otherwise from the open key.
// Key and value names are compared without regard to case.
class MERIVO_EXPORT TRegistry {
 public:
  TRegistry();
  ~TRegistry();

  HKEY RootKey() const { return FRootKey; }
  // Closes the open key and changes the root.
  void SetRootKey(HKEY root);
  // Makes the key the open one, creating it (and the keys on its way) when canCreate;
  // false when it does not exist.
  bool OpenKey(const std::string& key, bool canCreate);
  bool KeyExists(const std::string& key) const;
  // Deletes the key with all its subkeys; false when there was none (the root cannot be
  // deleted). An open key inside it is closed.
  bool DeleteKey(const std::string& key);
  void CloseKey();

  bool ValueExists(const std::string& name) const;
  // The string value; empty when it does not exist; ERegistryException when the value
  // is of another type or no key is open.
  std::string ReadString(const std::string& name) const;
  // Writes into the open key (ERegistryException when none), replacing a value of any type.
  void WriteString(const std::string& name, const std::string& value);
  // ERegistryException when the value does not exist, is of another type or no key is open.
  int64_t ReadInteger(const std::string& name) const;
  void WriteInteger(const std::string& name, int64_t value);

 private:
  using TKeyPath = std::vector<std::string>;
  // The path of key from the root: absolute, or relative to the open key.
  TKeyPath PathOf(const std::string& key) const;
  TRegistryKey* Resolve(const TKeyPath& path, bool canCreate) const;
  // The open key; ERegistryException when none is open (or it was deleted meanwhile).
  TRegistryKey& Current() const;

  HKEY FRootKey = HKEY_CURRENT_USER;
  // The open key is held by its path, so that deleting it elsewhere leaves nothing dangling.
  bool FKeyOpen = false;
  TKeyPath FCurrentPath;
};

// The root keys of this process's hive (tests fill and clear it).
MERIVO_EXPORT TRegistryKey& RegistryRoot(HKEY root);
MERIVO_EXPORT void ClearRegistry();

}  // namespace merivo
