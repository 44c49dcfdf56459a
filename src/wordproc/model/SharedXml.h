#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <merivo/wordproc/model/Counted.h>

namespace merivo::wordproc {

// An XML fragment that the model carries without reading it (the properties of runs,
// paragraphs, cells, rows and tables; marks and objects). It never changes once made, and
// equal fragments are one string: the rows copied from a template row, the runs split
// from one run and the thousands of cells of a file that carry the same properties cost
// one copy of them. One pointer wide, as every run, paragraph and cell holds some.
class TSharedXml {
 public:
  TSharedXml() = default;
  TSharedXml(std::string xml) {
    if (!xml.empty())
      FData = TCountedPtr<const TData>::Adopt(Intern(std::move(xml)));
  }
  TSharedXml(const char* xml) : TSharedXml(std::string(xml)) {}

  const std::string& Str() const { return FData ? FData->Xml : NoXml(); }
  operator const std::string&() const { return Str(); }
  operator std::string_view() const { return Str(); }
  bool IsEmpty() const { return !FData; }

  // Equal fragments are the same string.
  bool operator==(const TSharedXml& other) const { return FData == other.FData; }

 private:
  struct TData : TCounted {
    explicit TData(std::string xml) : Xml(std::move(xml)) {}
    std::string Xml;

    std::string_view Key() const { return Xml; }
    // Frees a string no longer referenced.
    static void LastShareGone(const TData& data) noexcept;
  };
  // The shared string equal to xml, with one more share.
  static const TData* Intern(std::string xml);
  static const std::string& NoXml() {
    static const std::string none;
    return none;
  }

  TCountedPtr<const TData> FData;
};

static_assert(sizeof(TSharedXml) == sizeof(void*));

}  // namespace merivo::wordproc
