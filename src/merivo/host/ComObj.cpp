/*
 * Keeps one table of automation server factories, keyed by upper-cased program identifier and
 * guarded by a mutex, from which CreateOleObject makes new objects.
 */
#include <merivo/host/ComObj.h>

#include <map>
#include <mutex>

namespace merivo {

namespace {

std::mutex& ServersLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, TOleServerFactory>& Servers() {
  static std::map<std::string, TOleServerFactory> servers;
  return servers;
}

}  // namespace

void RegisterOleServer(const std::string& progId, TOleServerFactory factory) {
  std::lock_guard<std::mutex> guard(ServersLock());
  Servers()[UpperCase(progId)] = std::move(factory);
}

void UnregisterOleServer(const std::string& progId) {
  std::lock_guard<std::mutex> guard(ServersLock());
  Servers().erase(UpperCase(progId));
}

OleVariant CreateOleObject(const std::string& progId) {
  // The factory is copied out and called after the lock is released. It may therefore register or
  // create servers itself without deadlocking on the non-recursive mutex, and UnregisterOleServer
  // cannot destroy it in mid-call.
  TOleServerFactory factory;
  {
    std::lock_guard<std::mutex> guard(ServersLock());
    const auto it = Servers().find(UpperCase(progId));
    if (it == Servers().end()) {
      throw EOleException("Invalid class string: no automation server is registered as \"" +
                          progId + "\"");
    }
    factory = it->second;
  }
  DispatchPtr object = factory();
  if (!object)
    throw EOleException("The automation server \"" + progId + "\" created no object");
  return OleVariant(std::move(object));
}

}  // namespace merivo
