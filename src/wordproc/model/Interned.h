#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "wordproc/model/Counted.h"

namespace merivo::wordproc {

// Values that never change once made, kept as one object for equal ones: each is found by a
// key it holds (TData::Key()) and counts its shares (TData is a TCounted). Shared by every
// thread: the values are spread over shards by the hash of their keys, each shard behind a
// lock of its own, so that threads reading documents at once seldom wait for one another.
template <class TData>
class TInternTable {
 public:
  // The value with the key, with one more share; make() gives a new one when there is none.
  template <class TMake>
  const TData* Intern(std::string_view key, TMake&& make) {
    const TKey found{key, std::hash<std::string_view>()(key)};
    TShard& shard = ShardOf(found);
    std::lock_guard lock(shard.Mutex);
    const auto at = shard.Values.find(found);
    if (at != shard.Values.end()) {
      const TData* existing = at->second;
      if (existing->AddShareIfAlive())
        return existing;
      // Its last share has just gone and it is about to be freed: a new one takes its place.
      shard.Values.erase(at);
    }
    const TData* data = make();
    data->AddShare();
    shard.Values.emplace(TKey{data->Key(), found.Hash}, data);
    return data;
  }

  // Frees a value whose last share has gone: nothing can reach it any more, as Intern
  // passes it by.
  void Release(const TData* data) noexcept {
    MERIVO_ASSERT(data->Shares() == 0);
    const TKey key{data->Key(), std::hash<std::string_view>()(data->Key())};
    TShard& shard = ShardOf(key);
    {
      std::lock_guard lock(shard.Mutex);
      const auto at = shard.Values.find(key);
      if (at != shard.Values.end() && at->second == data)
        shard.Values.erase(at);
    }
    delete data;
  }

 private:
  // A key with its hash, worked out once for the shard and the map.
  struct TKey {
    std::string_view Bytes;
    size_t Hash;
    bool operator==(const TKey& other) const { return Bytes == other.Bytes; }
  };
  struct THash {
    size_t operator()(const TKey& key) const { return key.Hash; }
  };
  struct TShard {
    std::mutex Mutex;
    std::unordered_map<TKey, const TData*, THash> Values;
  };
  static constexpr unsigned kShardBits = 4;

  TShard& ShardOf(const TKey& key) { return FShards[key.Hash >> (64 - kShardBits)]; }

  std::array<TShard, size_t(1) << kShardBits> FShards;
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
    FData = TCountedPtr<const TData>::Adopt(
        Table().Intern({key.data(), key.size()}, [&] { return new TData(std::move(value), key); }));
  }

  const TValue& Get() const { return FData ? FData->Value : Default(); }

 private:
  using TKey = decltype(KeyOf(std::declval<const TValue&>()));
  struct TData : TCounted {
    TData(TValue value, const TKey& key) : Value(std::move(value)), KeyBytes(key) {}
    TValue Value;
    TKey KeyBytes;

    std::string_view Key() const { return {KeyBytes.data(), KeyBytes.size()}; }
    static void LastShareGone(const TData& data) noexcept { Table().Release(&data); }
  };
  static TInternTable<TData>& Table();
  static const TValue& Default();

  TCountedPtr<const TData> FData;
};

}  // namespace merivo::wordproc
