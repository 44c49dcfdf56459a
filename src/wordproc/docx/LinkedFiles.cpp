#include <merivo/wordproc/docx/LinkedFiles.h>

#include <cstring>

#include <merivo/framework/SysUtils.h>
#include <merivo/wordproc/docx/Office.h>
#include <merivo/wordproc/docx/SafeXml.h>
#include <merivo/wordproc/docx/Zip.h>

namespace merivo::wordproc {

namespace {

bool IsRelationshipsPart(const std::string& name) {
  return name.size() > 5 && SameText(name.substr(name.size() - 5), ".rels");
}

// An external relationship whose target LibreOffice would load: an image, an OLE object
// or a frame (of a frameset), in the transitional or the strict form of the type.
bool IsFetched(const pugi::xml_node& relationship) {
  if (!SameText(relationship.attribute("TargetMode").value(), "External")) {
    return false;
  }
  const std::string type = relationship.attribute("Type").value();
  const std::string kind = type.substr(type.rfind('/') + 1);
  return kind == "image" || kind == "oleObject" || kind == "frame";
}

// The relationships part without the fetched ones; false when it holds none.
bool DropFetched(TZipEntry& part, const std::string& fileName) {
  pugi::xml_document xml;
  LoadXml(xml, part.Data, fileName, part.Name);
  bool dropped = false;
  pugi::xml_node root = xml.document_element();
  for (pugi::xml_node node = root.first_child(), next; node; node = next) {
    next = node.next_sibling();
    if (std::strcmp(node.name(), "Relationship") == 0 && IsFetched(node)) {
      root.remove_child(node);
      dropped = true;
    }
  }
  if (dropped) {
    part.Data = DocumentXml(xml);
  }
  return dropped;
}

}  // namespace

std::string ForOffice(const std::string& docx, const std::string& fileName) {
  if (OfficeSettings().OfficeFetchesLinks) {
    return docx;
  }
  // Only the relationship parts are read; every other part is copied as it is.
  std::vector<TZipEntry> entries =
      ReadZip(TZipSource::FromBytes(docx, fileName), IsRelationshipsPart);
  bool changed = false;
  for (TZipEntry& entry : entries) {
    if (!entry.Source && IsRelationshipsPart(entry.Name)) {
      changed = DropFetched(entry, fileName) || changed;
    }
  }
  if (!changed) {
    return docx;
  }
  std::vector<const TZipEntry*> pointers;
  for (const TZipEntry& entry : entries) {
    pointers.push_back(&entry);
  }
  return WriteZip(pointers, fileName);
}

}  // namespace merivo::wordproc
