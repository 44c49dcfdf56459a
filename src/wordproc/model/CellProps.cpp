#include <merivo/wordproc/model/CellProps.h>

#include <cstring>

namespace merivo::wordproc {

namespace {

constinit const TCellProps kNoProps{};

template <class T>
char* Put(char* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

}  // namespace

std::array<char, sizeof(void*) + 2 * sizeof(int) + 1 + sizeof(int64_t)> KeyOf(
    const TCellProps& props) {
  std::array<char, sizeof(void*) + 2 * sizeof(int) + 1 + sizeof(int64_t)> key;
  // Equal fragments are one string, so the address of the string tells the fragment.
  char* at = Put(key.data(), static_cast<const void*>(&props.PropsXml.Str()));
  at = Put(at, props.Merge.GridSpan);
  at = Put(at, static_cast<int>(props.Merge.VMerge));
  at = Put(at, static_cast<char>(props.WidthTwips.has_value()));
  Put(at, props.WidthTwips.value_or(0));
  return key;
}

// Never destroyed: cells may be freed until the very end of the program.
template <>
TInternTable<TShared<TCellProps>::TData>& TShared<TCellProps>::Table() {
  static auto* const table = new TInternTable<TData>();
  return *table;
}

template <>
const TCellProps& TShared<TCellProps>::Default() {
  return kNoProps;
}

}  // namespace merivo::wordproc
