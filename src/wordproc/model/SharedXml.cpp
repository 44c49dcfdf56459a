#include <merivo/wordproc/model/SharedXml.h>

#include <merivo/wordproc/model/Interned.h>

namespace merivo::wordproc {

namespace {

// Every fragment in use, by its text. Never destroyed: fragments may be released until the
// very end of the program.
template <class TData>
TInternTable<TData>& Fragments() {
  static auto* const fragments = new TInternTable<TData>();
  return *fragments;
}

}  // namespace

const TSharedXml::TData* TSharedXml::Intern(std::string xml) {
  const std::string_view key = xml;
  return Fragments<TData>().Intern(key, [&] { return new TData(std::move(xml)); });
}

void TSharedXml::TData::LastShareGone(const TData& data) noexcept {
  Fragments<TData>().Release(&data);
}

}  // namespace merivo::wordproc
