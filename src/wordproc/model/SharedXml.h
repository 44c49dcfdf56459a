#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

namespace merivo::wordproc {

// An XML fragment that the model carries without reading it (the properties of runs,
// paragraphs, cells, rows and tables; marks and objects). It never changes once made, and
// equal fragments are one string: the rows copied from a template row, the runs split
// from one run and the thousands of cells of a file that carry the same properties cost
// one copy of them. One pointer wide, as every run, paragraph and cell holds some.
class TSharedXml {
 public:
  TSharedXml() = default;
  TSharedXml(std::string xml) : FData(xml.empty() ? nullptr : Intern(std::move(xml))) {}
  TSharedXml(const char* xml) : TSharedXml(std::string(xml)) {}
  TSharedXml(const TSharedXml& other) : FData(other.FData) {
    if (FData)
      FData->References.fetch_add(1, std::memory_order_relaxed);
  }
  TSharedXml(TSharedXml&& other) noexcept : FData(std::exchange(other.FData, nullptr)) {}
  TSharedXml& operator=(TSharedXml other) noexcept {
    std::swap(FData, other.FData);
    return *this;
  }
  ~TSharedXml() {
    if (FData && FData->References.fetch_sub(1, std::memory_order_acq_rel) == 1)
      ReleaseLast(FData);
  }

  const std::string& Str() const { return FData ? FData->Xml : NoXml(); }
  operator const std::string&() const { return Str(); }
  operator std::string_view() const { return Str(); }
  bool IsEmpty() const { return !FData; }

  // Equal fragments are the same string.
  bool operator==(const TSharedXml& other) const { return FData == other.FData; }

 private:
  struct TData {
    std::atomic<long> References;
    std::string Xml;

    std::string_view Key() const { return Xml; }
  };
  // The shared string equal to xml, with one more reference.
  static TData* Intern(std::string xml);
  // Frees a string no longer referenced.
  static void ReleaseLast(TData* data) noexcept;
  static const std::string& NoXml() {
    static const std::string none;
    return none;
  }

  TData* FData = nullptr;
};

}  // namespace merivo::wordproc
