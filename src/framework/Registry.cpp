/*
 * Keeps a registry as a tree of keys in memory, shared by the TRegistry objects of the process. An
 * accessor holds a root, a path and an open flag, and walks the tree from the root on each call.
 * Resolve and Current expect the hive lock to be held already; the mutex is not recursive, so a
 * method that holds it must not call one that takes it.
 */
#include <merivo/framework/Registry.h>

#include <algorithm>
#include <mutex>

namespace merivo {

namespace {

// One lock for the whole hive: every accessor works under it, so accessors on several
// threads see whole changes.
std::mutex& HiveLock() {
  static std::mutex lock;
  return lock;
}

std::map<HKEY, TRegistryKey>& Hive() {
  static std::map<HKEY, TRegistryKey> hive;
  return hive;
}

// Compares whole key names, so the path A, B is a prefix of A, B, C but not of A, BC. A path is
// also its own prefix.
bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  return path.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), path.begin(),
                    [](const std::string& a, const std::string& b) { return SameText(a, b); });
}

}  // namespace

// The root key is created on first use. Adding other keys leaves the reference valid, as std::map
// does not move its elements; ClearRegistry ends it.
TRegistryKey& RegistryRoot(HKEY root) {
  std::lock_guard<std::mutex> guard(HiveLock());
  return Hive()[root];
}

void ClearRegistry() {
  std::lock_guard<std::mutex> guard(HiveLock());
  Hive().clear();
}

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
  CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  FRootKey = root;
}

TRegistry::TKeyPath TRegistry::PathOf(const std::string& key) const {
  TKeyPath path;
  // An empty key counts as relative and names the open key itself. With no key open, a relative
  // path starts at the root.
  if ((key.empty() || key[0] != '\\') && FKeyOpen)
    path = FCurrentPath;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string::npos)
      end = key.size();
    // Empty parts are skipped, so doubled, leading and trailing backslashes add no level: "\A\\B\"
    // gives A and B.
    if (end > start)
      path.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

TRegistryKey* TRegistry::Resolve(const TKeyPath& path, bool canCreate) const {
  // An empty path gives the root key, which is made here if needed even when canCreate is false.
  TRegistryKey* key = &Hive()[FRootKey];
  for (const std::string& name : path) {
    auto it = key->SubKeys.find(name);
    if (it == key->SubKeys.end()) {
      if (!canCreate)
        return nullptr;
      it = key->SubKeys.emplace(name, std::make_unique<TRegistryKey>()).first;
    }
    key = it->second.get();
  }
  return key;
}

TRegistryKey& TRegistry::Current() const {
  TRegistryKey* key = FKeyOpen ? Resolve(FCurrentPath, false) : nullptr;
  if (!key)
    throw ERegistryException("No registry key is open");
  return *key;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::lock_guard<std::mutex> guard(HiveLock());
  TKeyPath path = PathOf(key);
  if (!Resolve(path, canCreate))
    return false;
  // The path changes only after it was resolved, so a failed call leaves the earlier key open.
  FCurrentPath = std::move(path);
  FKeyOpen = true;
  return true;
}

bool TRegistry::KeyExists(const std::string& key) const {
  std::lock_guard<std::mutex> guard(HiveLock());
  return Resolve(PathOf(key), false) != nullptr;
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::lock_guard<std::mutex> guard(HiveLock());
  TKeyPath path = PathOf(key);
  if (path.empty())
    return false;
  const std::string name = path.back();
  path.pop_back();
  TRegistryKey* parent = Resolve(path, false);
  if (!parent || parent->SubKeys.erase(name) == 0)
    return false;
  // The full path is rebuilt to see whether the open key is the deleted one or lies below it.
  // Other accessors keep their paths, and their next Current raises unless the key has been
  // created again.
  path.push_back(name);
  if (FKeyOpen && StartsWith(FCurrentPath, path))
    CloseKey();
  return true;
}

// Changes just this accessor's own fields and takes no lock, which lets DeleteKey call it while
// holding the lock.
void TRegistry::CloseKey() {
  FKeyOpen = false;
  FCurrentPath.clear();
}

bool TRegistry::ValueExists(const std::string& name) const {
  std::lock_guard<std::mutex> guard(HiveLock());
  // With no key open, or the open one deleted, the answer is false, where the read methods raise
  // through Current.
  const TRegistryKey* key = FKeyOpen ? Resolve(FCurrentPath, false) : nullptr;
  return key && (key->Strings.count(name) != 0 || key->Integers.count(name) != 0);
}

std::string TRegistry::ReadString(const std::string& name) const {
  std::lock_guard<std::mutex> guard(HiveLock());
  const TRegistryKey& key = Current();
  if (key.Integers.count(name) != 0)
    throw ERegistryException("Invalid data type for '" + name + "'");
  const auto it = key.Strings.find(name);
  return it == key.Strings.end() ? std::string() : it->second;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> guard(HiveLock());
  TRegistryKey& key = Current();
  // Removing the integer of that name keeps the name in one map; otherwise ReadString would still
  // refuse it.
  key.Integers.erase(name);
  key.Strings[name] = value;
}

int64_t TRegistry::ReadInteger(const std::string& name) const {
  std::lock_guard<std::mutex> guard(HiveLock());
  const TRegistryKey& key = Current();
  const auto it = key.Integers.find(name);
  // Unlike in ReadString, a missing value raises here too, with the same message as one of another
  // type.
  if (it == key.Integers.end())
    throw ERegistryException("Invalid data type for '" + name + "'");
  return it->second;
}

void TRegistry::WriteInteger(const std::string& name, int64_t value) {
  std::lock_guard<std::mutex> guard(HiveLock());
  TRegistryKey& key = Current();
  key.Strings.erase(name);
  key.Integers[name] = value;
}

}  // namespace merivo
