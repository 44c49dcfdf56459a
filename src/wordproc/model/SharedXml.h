#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace merivo::wordproc {

// An XML fragment that the model carries without reading it (the properties of runs,
// paragraphs, cells, rows and tables; marks and objects). It never changes once made, so
// copies share one string: the rows copied from a template row, and the runs split from
// one run, cost no copies of their properties.
class TSharedXml {
 public:
  TSharedXml() = default;
  TSharedXml(std::string xml)
      : FXml(xml.empty() ? nullptr : std::make_shared<const std::string>(std::move(xml))) {}
  TSharedXml(const char* xml) : TSharedXml(std::string(xml)) {}

  const std::string& Str() const { return FXml ? *FXml : NoXml(); }
  operator const std::string&() const { return Str(); }
  operator std::string_view() const { return Str(); }
  bool IsEmpty() const { return !FXml; }

  bool operator==(const TSharedXml& other) const {
    return FXml == other.FXml || Str() == other.Str();
  }

 private:
  static const std::string& NoXml() {
    static const std::string none;
    return none;
  }

  std::shared_ptr<const std::string> FXml;
};

}  // namespace merivo::wordproc
