#pragma once

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <merivo/wordproc/model/Counted.h>

namespace merivo::wordproc {

// Values that never change once made, kept as one object for equal ones: each is found by a
// key it holds (TData::Key()) and counts its shares (TData is a TCounted). Shared by every
// thread.
template <class TData>
class TInternTable {
 public:
  // The value with the key, with one more share; make() gives a new one when there is none.
  template <class TMake>
  const TData* Intern(std::string_view key, TMake&& make) {
    std::lock_guard lock(FMutex);
    const auto found = FValues.find(key);
    if (found != FValues.end()) {
      const TData* existing = found->second;
      if (existing->AddShareIfAlive())
        return existing;
      // Its last share has just gone and it is about to be freed: a new one takes its place.
      FValues.erase(found);
    }
    const TData* data = make();
    data->AddShare();
    FValues.emplace(data->Key(), data);
    return data;
  }

  // Frees a value whose last share has gone: nothing can reach it any more, as Intern
  // passes it by.
  void Release(const TData* data) noexcept {
    MERIVO_ASSERT(data->Shares() == 0);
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
  std::unordered_map<std::string_view, const TData*> FValues;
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
