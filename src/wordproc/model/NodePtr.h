#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace merivo::wordproc {

class TNode;

// Take and give up a share of a node's ownership; the count is kept in the node (see
// Node.h, which defines them). A node whose last share goes is destroyed.
inline void RetainNode(const TNode& node) noexcept;
inline void ReleaseNode(const TNode& node) noexcept;

// A pointer sharing the ownership of a node (a story, block, row or cell), one pointer
// wide: the count lives in the node, so a pointer to any node can be made into an owning
// one. Used as std::shared_ptr would be.
template <class T>
class TNodePtr {
 public:
  using element_type = T;

  TNodePtr() noexcept = default;
  TNodePtr(std::nullptr_t) noexcept {}
  explicit TNodePtr(T* node) noexcept : FNode(node) {
    if (FNode)
      RetainNode(*FNode);
  }
  TNodePtr(const TNodePtr& other) noexcept : TNodePtr(other.FNode) {}
  TNodePtr(TNodePtr&& other) noexcept : FNode(std::exchange(other.FNode, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> TNodePtr(const TNodePtr<U>& other)
  noexcept : TNodePtr(other.get()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> TNodePtr(TNodePtr<U>&& other)
  noexcept : FNode(std::exchange(other.FNode, nullptr)) {}
  ~TNodePtr() {
    if (FNode)
      ReleaseNode(*FNode);
  }

  // The node given up last, so that what its destruction does never sees this half-set.
  TNodePtr& operator=(TNodePtr other) noexcept {
    std::swap(FNode, other.FNode);
    return *this;
  }

  T* get() const noexcept { return FNode; }
  T& operator*() const noexcept { return *FNode; }
  T* operator->() const noexcept { return FNode; }
  explicit operator bool() const noexcept { return FNode != nullptr; }
  void reset() noexcept { TNodePtr().swap(*this); }
  void swap(TNodePtr& other) noexcept { std::swap(FNode, other.FNode); }

  template <class U>
  bool operator==(const TNodePtr<U>& other) const noexcept {
    return FNode == other.get();
  }
  bool operator==(std::nullptr_t) const noexcept { return FNode == nullptr; }

 private:
  template <class>
  friend class TNodePtr;
  T* FNode = nullptr;
};

// The same node seen as a class derived from (or a base of) the one pointed to.
template <class T, class U>
TNodePtr<T> StaticPointerCast(const TNodePtr<U>& node) noexcept {
  return TNodePtr<T>(static_cast<T*>(node.get()));
}

}  // namespace merivo::wordproc
