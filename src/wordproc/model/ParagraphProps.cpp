#include <merivo/wordproc/model/ParagraphProps.h>

#include <cstring>

namespace merivo::wordproc {

namespace {

constinit const TParagraphProps kNoProps{};

}  // namespace

std::array<char, 3 * sizeof(void*) + 1> KeyOf(const TParagraphProps& props) {
  // Equal fragments are one string, so the addresses of the strings tell the fragments.
  std::array<char, 3 * sizeof(void*) + 1> key;
  const void* parts[] = {&props.PropsXml.Str(), &props.MarkFormat.PropsXml.Str(),
                         &props.SectionPropsXml.Str()};
  std::memcpy(key.data(), parts, sizeof parts);
  key[sizeof parts] = props.MarkFormat.Bold ? 1 : 0;
  return key;
}

// Never destroyed: paragraphs may be freed until the very end of the program.
template <>
TInternTable<TShared<TParagraphProps>::TData>& TShared<TParagraphProps>::Table() {
  static auto* const table = new TInternTable<TData>();
  return *table;
}

template <>
const TParagraphProps& TShared<TParagraphProps>::Default() {
  return kNoProps;
}

}  // namespace merivo::wordproc
