#include "wordproc/model/ParagraphProps.h"

#include <cstring>

#include "wordproc/model/Interned.h"

namespace merivo::wordproc {

namespace {

// Every set of properties in use. Never destroyed: paragraphs may be freed until the very
// end of the program.
template <class TData>
TInternTable<TData>& AllProps() {
  static auto* const props = new TInternTable<TData>();
  return *props;
}

}  // namespace

constinit const TParagraphProps::TData TParagraphProps::kNone{};

TParagraphProps::TParagraphProps(TSharedXml propsXml, TCharFormat markFormat,
                                 TSharedXml sectionPropsXml) {
  if (propsXml.IsEmpty() && markFormat == TCharFormat() && sectionPropsXml.IsEmpty())
    return;
  // Equal fragments are one string, so the addresses of the strings tell the fragments.
  char key[sizeof(TData::KeyBytes)];
  const void* parts[] = {&propsXml.Str(), &markFormat.PropsXml.Str(), &sectionPropsXml.Str()};
  std::memcpy(key, parts, sizeof parts);
  key[sizeof parts] = markFormat.Bold ? 1 : 0;
  FData = AllProps<TData>().Intern({key, sizeof key}, [&] {
    auto* data = new TData;
    data->PropsXml = std::move(propsXml);
    data->MarkFormat = std::move(markFormat);
    data->SectionPropsXml = std::move(sectionPropsXml);
    std::memcpy(data->KeyBytes, key, sizeof key);
    return data;
  });
}

TParagraphProps::TParagraphProps(const TParagraphProps& other) : FData(other.FData) {
  if (FData)
    FData->References.fetch_add(1, std::memory_order_relaxed);
}

TParagraphProps::TParagraphProps(TParagraphProps&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)) {}

TParagraphProps& TParagraphProps::operator=(TParagraphProps other) noexcept {
  std::swap(FData, other.FData);
  return *this;
}

TParagraphProps::~TParagraphProps() {
  if (FData && FData->References.fetch_sub(1, std::memory_order_acq_rel) == 1)
    AllProps<TData>().Release(FData);
}

}  // namespace merivo::wordproc
