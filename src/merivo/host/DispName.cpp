#include <merivo/host/DispName.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <merivo/framework/SysUtils.h>

namespace merivo {

thread_local constinit TDispName::TSlot TDispName::FThreadSlots[size_t(1) << kSlotBits] = {};

namespace {

// Every name met so far: the number of each by its upper case, and each spelling's bytes
// as call sites hold them. Entries never move.
class TNameTable {
 public:
  // The number of the name in folded and a lasting copy of bytes.
  std::pair<uint32_t, const char*> Intern(const std::string& folded, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(FMutex);
    const uint32_t id = FIds.try_emplace(folded, static_cast<uint32_t>(FIds.size())).first->second;
    return {id, FSpellings.emplace(bytes).first->data()};
  }

 private:
  std::mutex FMutex;
  std::unordered_map<std::string, uint32_t> FIds;
  std::unordered_set<std::string> FSpellings;
};

TNameTable& Names() {
  static TNameTable table;
  return table;
}

}  // namespace

void TDispName::Resolve(const char* bytes, size_t size) {
  FText = std::string_view(bytes, strnlen(bytes, size));
  std::string folded(FText);
  bool ascii = true;
  for (char& c : folded) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const auto [id, copy] =
      Names().Intern(ascii ? folded : UpperCase(Str()), std::string_view(bytes, size));
  FId = id;
  SlotFor(bytes) =
      TSlot{bytes, copy, static_cast<uint32_t>(size), static_cast<uint32_t>(FText.size()), id};
}

}  // namespace merivo
