#include <merivo/wordproc/model/NodeMemory.h>

#include <sys/mman.h>

#include <array>
#include <mutex>
#include <new>

namespace merivo::wordproc {

namespace {

// Nodes hold pointers and integers: eight-byte alignment is all they need.
constexpr size_t kGrain = 8;
constexpr size_t kLargest = 512;
constexpr size_t kChunk = size_t(1) << 20;

// Freed blocks of each size, linked through their first bytes; the chunk being carved.
class TNodePool {
 public:
  void* Allocate(size_t size) {
    const size_t sizeClass = (size + kGrain - 1) / kGrain;
    std::lock_guard lock(FMutex);
    if (TFree* block = FFree[sizeClass]) {
      FFree[sizeClass] = block->Next;
      return block;
    }
    const size_t bytes = sizeClass * kGrain;
    if (FLeft < bytes)
      NewChunk();
    void* block = FNext;
    FNext += bytes;
    FLeft -= bytes;
    return block;
  }

  void Free(void* memory, size_t size) noexcept {
    const size_t sizeClass = (size + kGrain - 1) / kGrain;
    auto* block = static_cast<TFree*>(memory);
    std::lock_guard lock(FMutex);
    block->Next = FFree[sizeClass];
    FFree[sizeClass] = block;
  }

 private:
  struct TFree {
    TFree* Next;
  };

  void NewChunk() {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;
#endif
    void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (chunk == MAP_FAILED)
      throw std::bad_alloc();
    FNext = static_cast<char*>(chunk);
    FLeft = kChunk;
  }

  std::mutex FMutex;
  std::array<TFree*, kLargest / kGrain + 1> FFree{};
  char* FNext = nullptr;
  size_t FLeft = 0;
};

// Never destroyed: nodes may be freed until the very end of the program.
TNodePool& Pool() {
  static TNodePool* const pool = new TNodePool();
  return *pool;
}

}  // namespace

void* AllocateNodeMemory(size_t size) {
  if (size > kLargest)
    return ::operator new(size);
  return Pool().Allocate(size);
}

void FreeNodeMemory(void* block, size_t size) noexcept {
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  Pool().Free(block, size);
}

}  // namespace merivo::wordproc
