#include "wordproc/docx/Package.h"

#include "wordproc/docx/DefaultPackage.h"
#include "wordproc/docx/SafeXml.h"

namespace merivo::wordproc {

namespace {

constexpr const char* kBodyMarker = "merivo:body";

}  // namespace

std::shared_ptr<TPackage> MakePackage(TOpcPackage parts, const std::string& mainPart,
                                      pugi::xml_document& mainXml, uint32_t drawingIds) {
  pugi::xml_node body = mainXml.document_element().child("w:body");
  while (body.first_child()) {
    body.remove_child(body.first_child());
  }
  body.append_child(pugi::node_comment).set_value(kBodyMarker);
  const std::string xml = DocumentXml(mainXml);
  const std::string marker = std::string("<!--") + kBodyMarker + "-->";
  const size_t at = xml.rfind(marker);
  return std::make_shared<TPackage>(std::move(parts), mainPart, xml.substr(0, at),
                                    xml.substr(at + marker.size()), drawingIds);
}

std::shared_ptr<TPackage> NewDocumentPackage() {
  static const std::shared_ptr<TPackage> package = [] {
    TOpcPackage parts = DefaultPackage();
    pugi::xml_document xml;
    LoadXml(xml, parts.Data(kMainPart), "a new document", kMainPart);
    return MakePackage(std::move(parts), kMainPart, xml);
  }();
  return package;
}

}  // namespace merivo::wordproc
