#include "merivo/host/ComObj.h"

#include <map>

namespace merivo {

namespace {

std::map<std::string, TOleServerFactory>& Servers() {
  static std::map<std::string, TOleServerFactory> servers;
  return servers;
}

}  // namespace

void RegisterOleServer(const std::string& progId, TOleServerFactory factory) {
  Servers()[UpperCase(progId)] = std::move(factory);
}

void UnregisterOleServer(const std::string& progId) {
  Servers().erase(UpperCase(progId));
}

OleVariant CreateOleObject(const std::string& progId) {
  const auto it = Servers().find(UpperCase(progId));
  if (it == Servers().end()) {
    throw EOleException("Invalid class string: no automation server is registered as \"" + progId +
                        "\"");
  }
  DispatchPtr object = it->second();
  if (!object)
    throw EOleException("The automation server \"" + progId + "\" created no object");
  return OleVariant(std::move(object));
}

}  // namespace merivo
