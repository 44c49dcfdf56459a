#include "wordproc/model/SharedXml.h"

#include <mutex>
#include <unordered_map>

namespace merivo::wordproc {

namespace {

// Every fragment in use, by its text (which the fragment owns).
template <class TData>
struct TInterned {
  std::mutex Mutex;
  std::unordered_map<std::string_view, TData*> Fragments;
};

template <class TData>
TInterned<TData>& Interned() {
  // Never destroyed: fragments may be released until the very end of the program.
  static auto* const interned = new TInterned<TData>();
  return *interned;
}

}  // namespace

TSharedXml::TData* TSharedXml::Intern(std::string xml) {
  auto& interned = Interned<TData>();
  std::lock_guard lock(interned.Mutex);
  const auto found = interned.Fragments.find(xml);
  if (found != interned.Fragments.end()) {
    TData* existing = found->second;
    long references = existing->References.load(std::memory_order_relaxed);
    while (references > 0) {
      if (existing->References.compare_exchange_weak(references, references + 1,
                                                     std::memory_order_relaxed))
        return existing;
    }
    // Its last reference has just gone and it is about to be freed: a new one takes its
    // place.
    interned.Fragments.erase(found);
  }
  auto* data = new TData{{1}, std::move(xml)};
  interned.Fragments.emplace(data->Xml, data);
  return data;
}

void TSharedXml::ReleaseLast(TData* data) noexcept {
  // Nothing can reach a fragment without references any more (Intern passes it by).
  auto& interned = Interned<TData>();
  {
    std::lock_guard lock(interned.Mutex);
    const auto found = interned.Fragments.find(data->Xml);
    if (found != interned.Fragments.end() && found->second == data)
      interned.Fragments.erase(found);
  }
  delete data;
}

}  // namespace merivo::wordproc
