#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include <merivo/framework/Assert.h>

namespace merivo::wordproc {

// The bytes of an item's text, 16 bytes wide: up to 15 bytes (the text of most runs and
// cells) are held in place, longer texts on the heap. It holds any bytes, NULs and invalid
// UTF-8 included, and reads as a std::string_view.
class TItemText {
 public:
  // The most bytes held in place.
  static constexpr size_t kInPlace = 15;

  TItemText() noexcept { SetInPlaceSize(0); }
  TItemText(std::string_view text) : TItemText() { Assign(text); }
  TItemText(const std::string& text) : TItemText(std::string_view(text)) {}
  TItemText(const char* text) : TItemText(std::string_view(text)) {}
  TItemText(const TItemText& other) : TItemText(other.View()) {}
  TItemText(TItemText&& other) noexcept {
    std::memcpy(FBytes, other.FBytes, sizeof FBytes);
    other.SetInPlaceSize(0);
  }
  TItemText& operator=(const TItemText& other) {
    Assign(other.View());
    return *this;
  }
  TItemText& operator=(TItemText&& other) noexcept {
    if (this != &other) {
      Free();
      std::memcpy(FBytes, other.FBytes, sizeof FBytes);
      other.SetInPlaceSize(0);
    }
    return *this;
  }
  TItemText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  TItemText& operator=(const std::string& text) { return *this = std::string_view(text); }
  TItemText& operator=(const char* text) { return *this = std::string_view(text); }
  ~TItemText() { Free(); }

  const char* data() const { return OnHeap() ? HeapData() : FBytes; }
  size_t size() const { return OnHeap() ? HeapSize() : kInPlace - Tag(); }
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const {
    MERIVO_ASSERT(i < size());
    return data()[i];
  }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }

  std::string_view View() const {
    if (OnHeap())
      return {HeapData(), HeapSize()};
    return {FBytes, kInPlace - Tag()};
  }
  operator std::string_view() const { return View(); }
  std::string_view substr(size_t pos, size_t count = std::string_view::npos) const {
    return View().substr(pos, count);
  }
  size_t find_first_of(std::string_view chars, size_t pos = 0) const {
    return View().find_first_of(chars, pos);
  }

  TItemText& operator+=(std::string_view text);
  // Puts text in place of the bytes [from, to); text must not lie in this one's bytes.
  void Replace(size_t from, size_t to, std::string_view text);
  void clear() noexcept {
    Free();
    SetInPlaceSize(0);
  }

  // One for each kind of text compared, so that none is converted to another.
  friend bool operator==(const TItemText& a, const TItemText& b) { return a.View() == b.View(); }
  friend bool operator==(const TItemText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TItemText& a, const std::string& b) { return a.View() == b; }
  friend bool operator==(const TItemText& a, const char* b) { return a.View() == b; }

 private:
  // The last byte: kInPlace less the size for a text in place, kOnHeap for one on the
  // heap. A text on the heap has its pointer in the first 8 bytes and its size in the 7
  // after them (the platform is 64-bit little-endian, as the build requires, so the last
  // byte is the size's top byte); its capacity is stored in front of its bytes.
  static constexpr unsigned char kOnHeap = 0x80;

  unsigned char Tag() const { return static_cast<unsigned char>(FBytes[kInPlace]); }
  bool OnHeap() const { return Tag() == kOnHeap; }
  char* HeapData() const {
    char* data;
    std::memcpy(&data, FBytes, sizeof data);
    return data;
  }
  size_t HeapSize() const {
    uint64_t word;
    std::memcpy(&word, FBytes + 8, sizeof word);
    return static_cast<size_t>(word & ~(uint64_t{0xFF} << 56));
  }
  static size_t& Capacity(char* data) { return reinterpret_cast<size_t*>(data)[-1]; }

  void SetInPlaceSize(size_t size) noexcept {
    MERIVO_ASSERT(size <= kInPlace);
    FBytes[kInPlace] = static_cast<char>(kInPlace - size);
  }
  void SetHeap(char* data, size_t size) noexcept {
    MERIVO_ASSERT(size < (uint64_t{1} << 56));
    const uint64_t word = static_cast<uint64_t>(size) | uint64_t{kOnHeap} << 56;
    std::memcpy(FBytes, &data, sizeof data);
    std::memcpy(FBytes + 8, &word, sizeof word);
  }
  void SetHeapSize(size_t size) noexcept { SetHeap(HeapData(), size); }

  static char* Allocate(size_t capacity);
  static void Deallocate(char* data) noexcept;
  void Free() noexcept {
    if (OnHeap())
      Deallocate(HeapData());
  }
  void Assign(std::string_view text);

  alignas(8) char FBytes[16];
};

static_assert(sizeof(TItemText) == 16);

std::ostream& operator<<(std::ostream& out, const TItemText& text);

}  // namespace merivo::wordproc
