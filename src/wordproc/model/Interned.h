#pragma once

#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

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

// A value that never changes once made, one object for everything that holds an equal one:
// a pointer wide, and none made for the default value. TValue has ==, and KeyOf(value)
// gives the bytes that tell values apart (an array). Each TValue's source file defines
// Table(), where its values are kept, and Default(), the value that no object holds.
template <class TValue>
class TShared {
 public:
  TShared() = default;
  explicit TShared(TValue value) {
    if (value == TValue())
      return;
    const auto key = KeyOf(value);
    FData = Table().Intern({key.data(), key.size()}, [&] {
      return new TData{{1}, std::move(value), key};
    });
  }
  TShared(const TShared& other) : FData(other.FData) {
    if (FData)
      FData->References.fetch_add(1, std::memory_order_relaxed);
  }
  TShared(TShared&& other) noexcept : FData(std::exchange(other.FData, nullptr)) {}
  TShared& operator=(TShared other) noexcept {
    std::swap(FData, other.FData);
    return *this;
  }
  ~TShared() {
    if (FData && FData->References.fetch_sub(1, std::memory_order_acq_rel) == 1)
      Table().Release(FData);
  }

  const TValue& Get() const { return FData ? FData->Value : Default(); }

 private:
  using TKey = decltype(KeyOf(std::declval<const TValue&>()));
  struct TData {
    std::atomic<long> References;
    TValue Value;
    TKey KeyBytes;

    std::string_view Key() const { return {KeyBytes.data(), KeyBytes.size()}; }
  };
  static TInternTable<TData>& Table();
  static const TValue& Default();

  TData* FData = nullptr;
};

}  // namespace merivo::wordproc
