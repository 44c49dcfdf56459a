#include "wordproc/model/ItemText.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace merivo::wordproc {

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
    char* data = Allocate(capacity);
    std::memcpy(data, this->data(), size);
    std::memcpy(data + size, text.data(), text.size());
    Free();
    SetHeap(data, grown);
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const TItemText& text) {
  return out << text.View();
}

}  // namespace merivo::wordproc
