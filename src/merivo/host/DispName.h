#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <merivo/framework/Export.h>

namespace merivo {

// The member name of an automation call: the name as the caller wrote it, and the number
// that name is known by in this process, the same for every spelling that differs only in
// letter case, so that an object finds its member in constant time. Names are interned
// once per process (safe from any thread); the name a call site writes is resolved once
// per thread and then recognised by its address and bytes. A view: it lives no longer
// than the text it was made from, as for a call's argument.
class MERIVO_EXPORT TDispName {
 public:
  // A name written at the call site (or any array holding one).
  template <size_t N>
  TDispName(const char (&name)[N]) : TDispName(static_cast<const char*>(name), N) {}
  // A name held elsewhere (a literal always takes the constructor above).
  template <class T>
  requires std::is_same_v<T, const char*> || std::is_same_v<T, char*> TDispName(T name)
      : TDispName(name, std::strlen(name) + 1) {}
  TDispName(const std::string& name) : TDispName(name.c_str(), name.size() + 1) {}

  uint32_t Id() const { return FId; }
  std::string_view Text() const { return FText; }
  std::string Str() const { return std::string(FText); }

  // The names met last on a thread, by the address of their bytes.
  struct TSlot {
    const char* Key;
    const char* Bytes;  // a copy of the bytes at Key when the name was resolved
    uint32_t Size;      // of the bytes, the ending NUL included
    uint32_t Length;    // of the name, up to its first NUL
    uint32_t Id;
  };
  static constexpr unsigned kSlotBits = 8;

 private:
  static TSlot& SlotFor(const char* key) {
    const uint64_t address = reinterpret_cast<uintptr_t>(key);
    return FThreadSlots[(address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
  }
  TDispName(const char* bytes, size_t size) {
    const TSlot& slot = SlotFor(bytes);
    if (slot.Key == bytes && slot.Size == size && std::memcmp(slot.Bytes, bytes, size) == 0) {
      FText = std::string_view(bytes, slot.Length);
      FId = slot.Id;
    } else {
      Resolve(bytes, size);
    }
  }
  // Interns the name held in size bytes at bytes (up to the first NUL) and notes it in
  // the thread's slot for that address.
  void Resolve(const char* bytes, size_t size);

  static thread_local constinit TSlot FThreadSlots[size_t(1) << kSlotBits];

  std::string_view FText;
  uint32_t FId;
};

}  // namespace merivo
