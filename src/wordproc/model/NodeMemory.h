#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include <merivo/wordproc/model/Node.h>

namespace merivo::wordproc {

// Memory for the nodes of documents (stories, paragraphs, tables, rows, cells): blocks of a few
// sizes carved from large chunks and reused once freed, without a header per block. Each
// thread takes and frees blocks of its own, without a lock (a block freed on another thread
// than the one it was taken on becomes that thread's); a thread that ends gives its blocks
// and the rest of its chunk to the threads that follow. Memory is kept for the documents
// that follow and never returned to the system.
void* AllocateNodeMemory(size_t size);
void FreeNodeMemory(void* block, size_t size) noexcept;

// A new node in node memory, given back when its last share goes.
template <class T, class... TArgs>
TNodePtr<T> NewNode(TArgs&&... args) {
  static_assert(alignof(T) <= 8, "node memory is aligned to eight bytes");
  void* memory = AllocateNodeMemory(sizeof(T));
  try {
    return TNodePtr<T>(new (memory) T(std::forward<TArgs>(args)...));
  } catch (...) {
    FreeNodeMemory(memory, sizeof(T));
    throw;
  }
}

}  // namespace merivo::wordproc
