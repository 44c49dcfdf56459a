#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <merivo/framework/Assert.h>

namespace merivo::wordproc {

template <class T>
class TCountedPtr;
template <class TData>
class TInternTable;

// What counts its owners in itself: the nodes of a story, shapes, the shared property sets
// and shared XML fragments. A pointer to it (TCountedPtr) is one pointer wide, and any
// pointer to such an object can be made an owning one. The count is atomic: shared values
// are held by documents on several threads at once, and a document may be handed from one
// thread to another.
//
// The last share gone, TCountedPtr calls the class's static LastShareGone(object), which by
// default deletes it; a class made otherwise (in node memory, in an intern table) hides it
// with its own. A class may also hide ShareOwner(object), the object whose count a pointer
// to this one takes (a row-end mark is counted in its row).
class TCounted {
 public:
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

  // The number of shares, for checks.
  uint32_t Shares() const { return FShares.load(std::memory_order_relaxed); }

 protected:
  TCounted() = default;
  ~TCounted() = default;

  template <class T>
  static const T& ShareOwner(const T& object) noexcept {
    return object;
  }
  template <class T>
  static void LastShareGone(const T& object) noexcept {
    delete &object;
  }

 private:
  template <class>
  friend class TCountedPtr;
  template <class>
  friend class TInternTable;

  void AddShare() const noexcept {
    [[maybe_unused]] const uint32_t shares = FShares.fetch_add(1, std::memory_order_relaxed);
    MERIVO_ASSERT(shares < UINT32_MAX);
  }
  // Whether the share given up was the last.
  bool DropShare() const noexcept {
    const uint32_t shares = FShares.fetch_sub(1, std::memory_order_acq_rel);
    MERIVO_ASSERT(shares > 0);
    return shares == 1;
  }
  // Adds a share unless the last one has gone already, as it may have on another thread
  // while an intern table still lists the object.
  bool AddShareIfAlive() const noexcept {
    uint32_t shares = FShares.load(std::memory_order_relaxed);
    while (shares > 0) {
      if (FShares.compare_exchange_weak(shares, shares + 1, std::memory_order_relaxed))
        return true;
    }
    return false;
  }

  mutable std::atomic<uint32_t> FShares{0};
};

static_assert(sizeof(TCounted) == 4);

// A pointer sharing the ownership of a counted object, used as std::shared_ptr would be.
template <class T>
class TCountedPtr {
 public:
  using element_type = T;

  TCountedPtr() noexcept = default;
  TCountedPtr(std::nullptr_t) noexcept {}
  explicit TCountedPtr(T* object) noexcept : FObject(object) {
    if (FObject)
      Retain(*FObject);
  }
  TCountedPtr(const TCountedPtr& other) noexcept : TCountedPtr(other.FObject) {}
  TCountedPtr(TCountedPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> TCountedPtr(const TCountedPtr<U>& other)
  noexcept : TCountedPtr(other.get()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> TCountedPtr(TCountedPtr<U>&& other)
  noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  ~TCountedPtr() {
    if (FObject)
      Release(*FObject);
  }

  // A pointer taking over a share already counted for it.
  static TCountedPtr Adopt(T* object) noexcept {
    TCountedPtr adopted;
    adopted.FObject = object;
    return adopted;
  }

  // The object given up last, so that what its destruction does never sees this half-set.
  TCountedPtr& operator=(TCountedPtr other) noexcept {
    std::swap(FObject, other.FObject);
    return *this;
  }

  T* get() const noexcept { return FObject; }
  T& operator*() const noexcept {
    MERIVO_ASSERT(FObject);
    return *FObject;
  }
  T* operator->() const noexcept {
    MERIVO_ASSERT(FObject);
    return FObject;
  }
  explicit operator bool() const noexcept { return FObject != nullptr; }
  void reset() noexcept { TCountedPtr().swap(*this); }
  void swap(TCountedPtr& other) noexcept { std::swap(FObject, other.FObject); }

  template <class U>
  bool operator==(const TCountedPtr<U>& other) const noexcept {
    return FObject == other.get();
  }
  bool operator==(std::nullptr_t) const noexcept { return FObject == nullptr; }

 private:
  template <class>
  friend class TCountedPtr;
  using TClass = std::remove_cv_t<T>;

  static void Retain(const TClass& object) noexcept { TClass::ShareOwner(object).AddShare(); }
  static void Release(const TClass& object) noexcept {
    const auto& owner = TClass::ShareOwner(object);
    if (owner.DropShare())
      TClass::LastShareGone(owner);
  }

  T* FObject = nullptr;
};

// A new object on the heap, held by a pointer (for the classes that LastShareGone deletes).
template <class T, class... TArgs>
TCountedPtr<T> MakeCounted(TArgs&&... args) {
  return TCountedPtr<T>(new T(std::forward<TArgs>(args)...));
}

// The same object seen as a class derived from (or a base of) the one pointed to.
template <class T, class U>
TCountedPtr<T> StaticPointerCast(const TCountedPtr<U>& object) noexcept {
  return TCountedPtr<T>(static_cast<T*>(object.get()));
}

}  // namespace merivo::wordproc
