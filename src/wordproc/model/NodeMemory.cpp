#include <merivo/wordproc/model/NodeMemory.h>

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include <merivo/framework/Assert.h>

// Under the address sanitizer, free blocks are poisoned, so that a node used after it was
// freed is found, and chunks are shown to the leak checker, so that what nodes point to is
// not taken for leaked.
#ifdef __SANITIZE_ADDRESS__
#define MERIVO_NODE_MEMORY_CHECKED 1
#endif
#ifdef __has_feature
#if __has_feature(address_sanitizer)
#define MERIVO_NODE_MEMORY_CHECKED 1
#endif
#endif
#ifdef MERIVO_NODE_MEMORY_CHECKED
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace merivo::wordproc {

namespace {

#ifdef MERIVO_NODE_MEMORY_CHECKED
void Poison(const void* memory, size_t size) {
  ASAN_POISON_MEMORY_REGION(memory, size);
}
void Unpoison(const void* memory, size_t size) {
  ASAN_UNPOISON_MEMORY_REGION(memory, size);
}
void ShowToLeakChecker(const void* memory, size_t size) {
  __lsan_register_root_region(memory, size);
}
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
void ShowToLeakChecker(const void*, size_t) {}
#endif

// Nodes hold pointers and integers: eight-byte alignment is all they need.
constexpr size_t kGrain = 8;
constexpr size_t kLargest = 512;
constexpr size_t kChunk = size_t(1) << 20;
constexpr size_t kClasses = kLargest / kGrain + 1;

size_t SizeClass(size_t size) {
  return (size + kGrain - 1) / kGrain;
}

struct TFree {
  TFree* Next;
};

// The link of a free block, which is poisoned but for the moment it is read or written.
TFree* NextOf(const TFree* block) {
  Unpoison(block, sizeof(TFree));
  TFree* next = block->Next;
  Poison(block, sizeof(TFree));
  return next;
}
void SetNext(TFree* block, TFree* next) {
  Unpoison(block, sizeof(TFree));
  block->Next = next;
  Poison(block, sizeof(TFree));
}

// A chunk's bytes not carved yet.
struct TRest {
  char* Next = nullptr;
  size_t Left = 0;
};

// Freed blocks of each size, linked through their first bytes, and the chunk being carved.
struct TBlocks {
  std::array<TFree*, kClasses> Free{};
  TRest Chunk;

  void* Carve(size_t sizeClass, TRest (*newChunk)()) {
    const size_t bytes = sizeClass * kGrain;
    if (Chunk.Left < bytes)
      Chunk = newChunk();
    void* block = Chunk.Next;
    Chunk.Next += bytes;
    Chunk.Left -= bytes;
    Unpoison(block, bytes);
    return block;
  }
  // The first free block of a size class, taken off its list.
  void* Pop(size_t sizeClass) noexcept {
    TFree* block = Free[sizeClass];
    if (block) {
      Free[sizeClass] = NextOf(block);
      Unpoison(block, sizeClass * kGrain);
    }
    return block;
  }
  void Put(void* memory, size_t sizeClass) noexcept {
    auto* block = static_cast<TFree*>(memory);
    Poison(block, sizeClass * kGrain);
    SetNext(block, Free[sizeClass]);
    Free[sizeClass] = block;
  }
};

// The system fills a chunk's pages in one go, which costs less than taking them one at a
// time as a large table grows.
TRest MapChunk() {
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
  flags |= MAP_POPULATE;
#endif
  void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (chunk == MAP_FAILED)
    throw std::bad_alloc();
  ShowToLeakChecker(chunk, kChunk);
  Poison(chunk, kChunk);
  return {static_cast<char*>(chunk), kChunk};
}

// What the threads share: the blocks and chunk rests of threads that have ended, for the
// threads that follow; and the blocks of a thread in its very last moments, once its own
// have been given back.
class TSharedPool {
 public:
  // Whether blocks are waiting to be taken (read without the lock, so that a thread whose
  // lists are empty rarely takes it).
  bool HasSpare() const { return FSpare.load(std::memory_order_relaxed); }

  // The blocks of a size class given back, to be the calling thread's (null when none).
  TFree* TakeList(size_t sizeClass) {
    std::lock_guard lock(FMutex);
    TFree* list = std::exchange(FBlocks.Free[sizeClass], nullptr);
    UpdateSpare();
    return list;
  }

  // The rest of a chunk an ended thread left, or a new chunk.
  TRest Chunk() {
    {
      std::lock_guard lock(FMutex);
      if (!FRests.empty()) {
        const TRest rest = FRests.back();
        FRests.pop_back();
        return rest;
      }
    }
    return MapChunk();
  }

  // Takes over an ending thread's blocks and the rest of its chunk.
  void GiveBack(TBlocks& blocks) {
    std::lock_guard lock(FMutex);
    // Each list goes in front of those given back before, in its order: the blocks freed
    // last are taken first.
    for (size_t sizeClass = 0; sizeClass < kClasses; ++sizeClass) {
      TFree* list = std::exchange(blocks.Free[sizeClass], nullptr);
      if (!list)
        continue;
      TFree* last = list;
      while (TFree* next = NextOf(last))
        last = next;
      SetNext(last, FBlocks.Free[sizeClass]);
      FBlocks.Free[sizeClass] = list;
    }
    if (blocks.Chunk.Left > 0)
      FRests.push_back(std::exchange(blocks.Chunk, {}));
    UpdateSpare();
  }

  // For a thread whose own blocks have been given back.
  void* Allocate(size_t sizeClass) {
    std::lock_guard lock(FMutex);
    if (void* block = FBlocks.Pop(sizeClass)) {
      UpdateSpare();
      return block;
    }
    return FBlocks.Carve(sizeClass, &MapChunk);
  }
  void Free(void* block, size_t sizeClass) noexcept {
    std::lock_guard lock(FMutex);
    FBlocks.Put(block, sizeClass);
    UpdateSpare();
  }

 private:
  void UpdateSpare() {
    bool spare = false;
    for (const TFree* list : FBlocks.Free)
      spare = spare || list;
    FSpare.store(spare, std::memory_order_relaxed);
  }

  std::mutex FMutex;
  TBlocks FBlocks;
  std::vector<TRest> FRests;
  std::atomic<bool> FSpare{false};
};

// Never destroyed: nodes may be freed until the very end of the program.
TSharedPool& Shared() {
  static TSharedPool* const pool = new TSharedPool();
  return *pool;
}

// Each thread's own blocks, taken and given without a lock. Never destroyed, as a node may be
// freed on the thread after its other thread-local objects have gone: by then its blocks have
// been given back and it uses the shared pool.
enum class TState : uint8_t { New, Active, Ended };
struct TThreadBlocks : TBlocks {
  TState State = TState::New;
};
thread_local constinit TThreadBlocks tBlocks;

// Gives the thread's blocks back when it ends.
struct TThreadEnd {
  ~TThreadEnd() {
    Shared().GiveBack(tBlocks);
    tBlocks.State = TState::Ended;
  }
};

// Whether the thread uses its own blocks: it does from its first node until it ends.
bool OwnBlocks() {
  if (tBlocks.State == TState::Active) [[likely]]
    return true;
  if (tBlocks.State == TState::Ended)
    return false;
  static thread_local TThreadEnd end;
  (void)end;
  tBlocks.State = TState::Active;
  return true;
}

TRest ThreadChunk() {
  return Shared().Chunk();
}

}  // namespace

void* AllocateNodeMemory(size_t size) {
  if (size > kLargest)
    return ::operator new(size);
  const size_t sizeClass = SizeClass(size);
  if (!OwnBlocks())
    return Shared().Allocate(sizeClass);
  if (void* block = tBlocks.Pop(sizeClass))
    return block;
  if (Shared().HasSpare()) {
    tBlocks.Free[sizeClass] = Shared().TakeList(sizeClass);
    if (void* block = tBlocks.Pop(sizeClass))
      return block;
  }
  return tBlocks.Carve(sizeClass, &ThreadChunk);
}

void FreeNodeMemory(void* block, size_t size) noexcept {
  MERIVO_ASSERT(block);
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  if (!OwnBlocks()) {
    Shared().Free(block, SizeClass(size));
    return;
  }
  tBlocks.Put(block, SizeClass(size));
}

}  // namespace merivo::wordproc
