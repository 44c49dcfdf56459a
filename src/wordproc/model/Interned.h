#pragma once

#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace merivo::wordproc {

// Values that never change once made, kept as one object for equal ones: each is found by a
// key it holds (TData::Key()) and counts its references (TData::References, atomic).
template <class TData>
class TInternTable {
 public:
  // The value with the key, with one more reference; make() gives a new one, holding one
  // reference, when there is none.
  template <class TMake>
  TData* Intern(std::string_view key, TMake&& make) {
    std::lock_guard lock(FMutex);
    const auto found = FValues.find(key);
    if (found != FValues.end()) {
      TData* existing = found->second;
      long references = existing->References.load(std::memory_order_relaxed);
      while (references > 0) {
        if (existing->References.compare_exchange_weak(references, references + 1,
                                                       std::memory_order_relaxed))
          return existing;
      }
      // Its last reference has just gone and it is about to be freed: a new one takes its
      // place.
      FValues.erase(found);
    }
    TData* data = make();
    FValues.emplace(data->Key(), data);
    return data;
  }

  // Frees a value whose last reference has gone: nothing can reach it any more, as Intern
  // passes it by.
  void Release(TData* data) noexcept {
    {
      std::lock_guard lock(FMutex);
      const auto found = FValues.find(data->Key());
      if (found != FValues.end() && found->second == data)
        FValues.erase(found);
    }
    delete data;
  }

 private:
  std::mutex FMutex;
  std::unordered_map<std::string_view, TData*> FValues;
};

}  // namespace merivo::wordproc
