#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace merivo::wordproc {

// Values that never change once made, kept as one object for equal ones: each is found by a
// key it holds (TData::Key()) and counts its references (TData::References, atomic). The
// values are spread over shards by the hash of their keys, each with a lock of its own, so
// that documents read and made on many threads at once seldom wait for each other.
template <class TData>
class TInternTable {
 public:
  // The value with the key, with one more reference; make() gives a new one, holding one
  // reference, when there is none.
  template <class TMake>
  TData* Intern(std::string_view key, TMake&& make) {
    TShard& shard = ShardOf(key);
    std::lock_guard lock(shard.Mutex);
    const auto found = shard.Values.find(key);
    if (found != shard.Values.end()) {
      TData* existing = found->second;
      long references = existing->References.load(std::memory_order_relaxed);
      while (references > 0) {
        if (existing->References.compare_exchange_weak(references, references + 1,
                                                       std::memory_order_relaxed))
          return existing;
      }
      // Its last reference has just gone and it is about to be freed: a new one takes its
      // place.
      shard.Values.erase(found);
    }
    TData* data = make();
    shard.Values.emplace(data->Key(), data);
    return data;
  }

  // Frees a value whose last reference has gone: nothing can reach it any more, as Intern
  // passes it by.
  void Release(TData* data) noexcept {
    {
      TShard& shard = ShardOf(data->Key());
      std::lock_guard lock(shard.Mutex);
      const auto found = shard.Values.find(data->Key());
      if (found != shard.Values.end() && found->second == data)
        shard.Values.erase(found);
    }
    delete data;
  }

 private:
  static constexpr size_t kShards = 64;
  // A cache line of its own for each, so that the locks of different shards do not share.
  struct alignas(64) TShard {
    std::mutex Mutex;
    std::unordered_map<std::string_view, TData*> Values;
  };

  TShard& ShardOf(std::string_view key) {
    return FShards[std::hash<std::string_view>{}(key) % kShards];
  }

  std::array<TShard, kShards> FShards;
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
