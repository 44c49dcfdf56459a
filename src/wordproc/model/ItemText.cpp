/*
 * Changes the bytes of an item's text by assigning, appending or replacing. Each works out the
 * resulting size first, then writes over the storage it has or fills a new heap block. A new block
 * is allocated before anything changes, so a failed allocation leaves the old text as it was, and
 * the old block is freed only once the bytes needed from it are copied.
 */
#include <merivo/wordproc/model/ItemText.h>

#include <algorithm>
#include <new>
#include <ostream>

namespace merivo::wordproc {

// The pointer returned lies just past the stored capacity, so Capacity reads the size_t in front
// of it and Deallocate steps back by one to free the block.
char* TItemText::Allocate(size_t capacity) {
  auto* block = static_cast<size_t*>(::operator new(sizeof(size_t) + capacity));
  *block = capacity;
  return reinterpret_cast<char*>(block + 1);
}

void TItemText::Deallocate(char* data) noexcept {
  ::operator delete(reinterpret_cast<size_t*>(data) - 1);
}

// The text may lie in this one's own bytes: they are moved, or copied before they are
// freed.
void TItemText::Assign(std::string_view text) {
  const size_t size = text.size();
  if (size <= kInPlace) {
    if (OnHeap()) {
      // The copy into FBytes overwrites the pointer kept there, so it is taken out first.
      char* old = HeapData();
      std::memcpy(FBytes, text.data(), size);
      Deallocate(old);
    } else {
      std::memmove(FBytes, text.data(), size);
    }
    SetInPlaceSize(size);
  } else if (OnHeap() && Capacity(HeapData()) >= size) {
    std::memmove(HeapData(), text.data(), size);
    SetHeapSize(size);
  } else {
    char* data = Allocate(size);
    std::memcpy(data, text.data(), size);
    Free();
    SetHeap(data, size);
  }
}

TItemText& TItemText::operator+=(std::string_view text) {
  const size_t size = this->size();
  const size_t grown = size + text.size();
  if (grown <= kInPlace) {
    std::memmove(FBytes + size, text.data(), text.size());
    SetInPlaceSize(grown);
  } else if (OnHeap() && Capacity(HeapData()) >= grown) {
    std::memmove(HeapData() + size, text.data(), text.size());
    SetHeapSize(grown);
  } else {
    // Room to double, so that appending piece by piece costs in proportion to the text.
    const size_t capacity = std::max(grown, OnHeap() ? 2 * Capacity(HeapData()) : 2 * kInPlace);
    // A text in place that grows to 20 bytes gets room for 30, and growing that one to 31 gives
    // 60.
    char* data = Allocate(capacity);
    std::memcpy(data, this->data(), size);
    std::memcpy(data + size, text.data(), text.size());
    Free();
    SetHeap(data, grown);
  }
  return *this;
}

void TItemText::Replace(size_t from, size_t to, std::string_view text) {
  const std::string_view old = View();
  MERIVO_ASSERT(from <= to && to <= old.size());
  const size_t size = old.size() - (to - from) + text.size();
  const bool inPlace = !OnHeap() && size <= kInPlace;
  if (inPlace || (OnHeap() && Capacity(HeapData()) >= size)) {
    char* bytes = inPlace ? FBytes : HeapData();
    // The tail moves first, or a longer text would overwrite it: putting XYZ for [2, 4) of abcdef
    // moves ef from 4 to 5, then writes at 2, giving abXYZef.
    std::memmove(bytes + from + text.size(), bytes + to, old.size() - to);
    std::memcpy(bytes + from, text.data(), text.size());
    if (inPlace)
      SetInPlaceSize(size);
    else
      SetHeapSize(size);
    return;
  }
  if (size <= kInPlace) {
    char bytes[kInPlace];
    std::memcpy(bytes, old.data(), from);
    std::memcpy(bytes + from, text.data(), text.size());
    std::memcpy(bytes + from + text.size(), old.data() + to, old.size() - to);
    Assign({bytes, size});
    return;
  }
  char* data = Allocate(size);
  std::memcpy(data, old.data(), from);
  std::memcpy(data + from, text.data(), text.size());
  std::memcpy(data + from + text.size(), old.data() + to, old.size() - to);
  Free();
  SetHeap(data, size);
}

std::ostream& operator<<(std::ostream& out, const TItemText& text) {
  return out << text.View();
}

}  // namespace merivo::wordproc
