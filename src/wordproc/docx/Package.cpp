/*
 * Turns a parsed main part into the XML that goes before and after new body content: the body is
 * emptied, a marker comment is put in it, and the serialised text is cut at that marker. The two
 * halves are kept in a TPackage with the other parts. A new document takes the same path, from the
 * default parts.
 */
#include <merivo/wordproc/docx/Package.h>

#include <merivo/wordproc/docx/DefaultPackage.h>
#include <merivo/wordproc/docx/SafeXml.h>

namespace merivo::wordproc {

namespace {

const std::string kBodyMarker = "merivo:body";

}  // namespace

std::shared_ptr<TPackage> MakePackage(TOpcPackage parts, const std::string& mainPart,
                                      pugi::xml_document& mainXml, uint32_t drawingIds) {
  pugi::xml_node body = mainXml.document_element().child("w:body");
  while (body.first_child()) {
    body.remove_child(body.first_child());
  }
  // Where the content goes: a marker that the part holds nowhere else (its text may hold
  // the first tried, in a CDATA section).
  pugi::xml_node comment = body.append_child(pugi::node_comment);
  for (int tried = 0;; ++tried) {
    const std::string name = kBodyMarker + (tried ? std::to_string(tried) : "");
    comment.set_value(name.c_str());
    const std::string xml = DocumentXml(mainXml);
    const std::string marker = "<!--" + name + "-->";
    const size_t at = xml.find(marker);
    // A second hit means the part's own text holds the marker too, so the next name is tried:
    // merivo:body, then merivo:body1.
    if (xml.find(marker, at + 1) == std::string::npos) {
      return std::make_shared<TPackage>(std::move(parts), mainPart, xml.substr(0, at),
                                        xml.substr(at + marker.size()), drawingIds);
    }
  }
}

std::shared_ptr<TPackage> NewDocumentPackage() {
  // The static is initialised once, even when several threads make the first call together.
  static const std::shared_ptr<TPackage> package = [] {
    TOpcPackage parts = DefaultPackage();
    pugi::xml_document xml;
    LoadXml(xml, parts.Data(kMainPart), "a new document", kMainPart);
    return MakePackage(std::move(parts), kMainPart, xml);
  }();
  return package;
}

}  // namespace merivo::wordproc
