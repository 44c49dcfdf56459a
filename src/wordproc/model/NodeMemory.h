#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace merivo::wordproc {

// Memory for the nodes of documents (paragraphs, cells, rows, tables): blocks of a few
// sizes carved from large chunks and reused once freed, without a header per block. The
// system fills a chunk's pages in one go, which costs less than taking them one at a
// time as a large table grows. Chunks are kept for the documents that follow.
void* AllocateNodeMemory(size_t size);
void FreeNodeMemory(void* block, size_t size) noexcept;

template <class T>
struct TNodeAllocator {
  using value_type = T;

  TNodeAllocator() = default;
  template <class U>
  TNodeAllocator(const TNodeAllocator<U>&) {}

  T* allocate(size_t count) {
    static_assert(alignof(T) <= 8, "node memory is aligned to eight bytes");
    return static_cast<T*>(AllocateNodeMemory(count * sizeof(T)));
  }
  void deallocate(T* block, size_t count) noexcept { FreeNodeMemory(block, count * sizeof(T)); }

  template <class U>
  bool operator==(const TNodeAllocator<U>&) const {
    return true;
  }
};

// A new node (with its shared ownership count) in node memory.
template <class T, class... TArgs>
std::shared_ptr<T> NewNode(TArgs&&... args) {
  return std::allocate_shared<T>(TNodeAllocator<T>(), std::forward<TArgs>(args)...);
}

}  // namespace merivo::wordproc
