#pragma once

#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include <merivo/framework/Export.h>
#include <merivo/framework/SysUtils.h>

namespace merivo {

// A method reference: the handler of an event together with the name under which
// the host registered it (the name is what a form file stores).
template <class Sig>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> {
 public:
  using THandler = std::function<R(A...)>;

  TEvent() = default;
  // Any callable of the event's signature (a lambda too) is a handler without a name.
  template <class F>
  requires(std::is_constructible_v<THandler, F> && !std::is_same_v<std::decay_t<F>, TEvent>)
      TEvent(F&& handler)
      : FHandler(std::forward<F>(handler)) {}
  TEvent(std::string handlerName, THandler handler)
      : FHandlerName(std::move(handlerName)), FHandler(std::move(handler)) {}

  explicit operator bool() const { return static_cast<bool>(FHandler); }
  R operator()(A... args) const { return FHandler(std::forward<A>(args)...); }
  const std::string& HandlerName() const { return FHandlerName; }

 private:
  std::string FHandlerName;
  THandler FHandler;
};

// Event handlers that the host registers by name, so that form files can refer to them.
// Any thread may use it.
class MERIVO_EXPORT THandlerRegistry {
 public:
  template <class Sig>
  void Register(const std::string& name, std::function<Sig> handler) {
    std::lock_guard<std::mutex> guard(FLock);
    FHandlers[name] = std::move(handler);
  }
  void Unregister(const std::string& name) {
    std::lock_guard<std::mutex> guard(FLock);
    FHandlers.erase(name);
  }
  bool Contains(const std::string& name) const {
    std::lock_guard<std::mutex> guard(FLock);
    return FHandlers.count(name) != 0;
  }

  // The event bound to the handler of that name; Exception when there is none or when
  // it was registered with another signature.
  template <class Sig>
  TEvent<Sig> Find(const std::string& name) const {
    std::lock_guard<std::mutex> guard(FLock);
    const auto it = FHandlers.find(name);
    if (it == FHandlers.end())
      throw Exception("No event handler is registered as \"" + name + "\"");
    const auto* handler = std::any_cast<std::function<Sig>>(&it->second);
    if (!handler)
      throw Exception("The event handler \"" + name + "\" does not fit this event");
    return TEvent<Sig>(name, *handler);
  }

 private:
  mutable std::mutex FLock;
  std::map<std::string, std::any> FHandlers;
};

// The handlers of this process.
MERIVO_EXPORT THandlerRegistry& Handlers();

}  // namespace merivo
